#include "tally_store.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>
#include <QVariant>
#include <utility>

namespace suanpan {

namespace {

// SQLite's primary result codes that the store tells apart.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADatabase = 26;

// The most of the file that is mapped into memory while it is read at start.
constexpr qint64 kStartMapBytes = qint64(256) << 20;

// Marks the file as this program's (SQLite's application_id): a database of
// another program in its place counts as damaged.
constexpr int kApplicationId = 0x5350746c;  // "SPtl"

// The text of a reset row's 备注 cell, in GBK: such a row is not a hand.
const QByteArray kResetRowNote = QByteArrayLiteral("\xd6\xd8\xd0\xc2\xbc\xc6\xca\xfd\xa3\xa1");

// From each schema version to the next; the file's user_version says how many
// of these it has been through.
const char* const kMigrations[] = {
    // 0 to 1: the first schema.
    "CREATE TABLE evening ("
    "  id INTEGER PRIMARY KEY,"
    "  started TEXT NOT NULL,"
    "  finished TEXT,"
    "  players INTEGER NOT NULL,"
    "  threshold TEXT NOT NULL,"
    "  step TEXT NOT NULL,"
    "  unit_price TEXT NOT NULL,"
    "  summary TEXT NOT NULL,"
    "  selected INTEGER NOT NULL,"
    "  part0 BLOB, part1 BLOB, part2 BLOB, part3 BLOB, part4 BLOB, part5 BLOB,"
    "  part6 BLOB, part7 BLOB, part8 BLOB, part9 BLOB, part10 BLOB);"
    "CREATE TABLE tally_row ("
    "  id INTEGER PRIMARY KEY,"
    "  evening INTEGER NOT NULL REFERENCES evening(id),"
    "  c0 BLOB NOT NULL, c1 BLOB NOT NULL, c2 BLOB NOT NULL,"
    "  c3 BLOB NOT NULL, c4 BLOB NOT NULL, c5 BLOB NOT NULL);"
    "CREATE INDEX tally_row_by_evening ON tally_row(evening, id);",
};
static_assert(std::size(kMigrations) == TallyStore::kSchemaVersion);

const QString kSettingColumns[3] = {QStringLiteral("threshold"), QStringLiteral("step"),
                                    QStringLiteral("unit_price")};

QByteArray blob(const std::string& text) { return QByteArray(text.data(), qsizetype(text.size())); }

std::string gbk(const QVariant& value) {
    const QByteArray bytes = value.toByteArray();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

int primaryCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

}  // namespace

TallyStore::TallyStore(QString folder)
    : folder_(std::move(folder)),
      connection_(QStringLiteral("tally-store-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

TallyStore::~TallyStore() { closeFile(); }

QString TallyStore::path() const { return QDir(folder_).filePath(fileName()); }

void TallyStore::closeFile() {
    insertRow_ = QSqlQuery();
    updateLedger_ = QSqlQuery();
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }
}

StoreFault TallyStore::failWith(StoreFault fault, QString detail) {
    detail_ = std::move(detail);
    closeFile();
    return fault;
}

StoreFault TallyStore::fail(const QSqlError& error) {
    StoreFault fault = StoreFault::Failed;
    switch (primaryCode(error)) {
        case kSqliteBusy:
        case kSqliteLocked:
            fault = StoreFault::HeldByAnotherCopy;
            break;
        case kSqliteFull:
            fault = StoreFault::DiskFull;
            break;
        case kSqliteCantOpen:
        case kSqliteReadOnly:
            fault = StoreFault::FolderUnwritable;
            break;
        case kSqliteCorrupt:
        case kSqliteNotADatabase:
            fault = StoreFault::Corrupt;
            break;
        default:
            break;
    }
    return failWith(fault, error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

bool TallyStore::exec(QSqlQuery& query) {
    if (query.exec()) return true;
    lastError_ = query.lastError();
    return false;
}

bool TallyStore::exec(const QString& statement) {
    QSqlQuery query(db_);
    if (query.exec(statement)) return true;
    lastError_ = query.lastError();
    return false;
}

StoreFault TallyStore::open() {
    closeFile();
    movedAside_.clear();
    detail_.clear();
    if (!QDir().mkpath(folder_) || !QFileInfo(folder_).isDir()) {
        return failWith(StoreFault::FolderUnwritable, folder_);
    }
    StoreFault fault = openFile();
    if (fault == StoreFault::Corrupt) {
        fault = moveAside();
        // The damaged file is kept; this evening is not.
        if (fault == StoreFault::None) return failWith(StoreFault::Corrupt, movedAside_);
    }
    return fault;
}

StoreFault TallyStore::openFile() {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    if (!db_.isValid()) return failWith(StoreFault::Failed, QStringLiteral("QSQLITE"));
    db_.setDatabaseName(path());
    // A second copy finds the file taken at once instead of waiting for it.
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db_.open()) return fail(db_.lastError());

    // The file stays this process's until it closes (exclusive locking), so a
    // second copy of the program cannot write into the same evening. The
    // write-ahead log keeps every transaction whole through a crash or a
    // power cut. With NORMAL synchronisation a commit is not synced to the
    // disk on its own (only checkpoints are): a killed process loses no
    // command, a power cut may take back the last few, never half of one,
    // and a hand stays well within its time.
    //
    // Until the evening is read or begun, the file is read through a memory
    // map: the check below reads every page, and the kept evening's rows are
    // read once more, which page by page through read calls cost several
    // times as much. Only reading goes through the map, and only at start.
    if (!exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) ||
        !exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !exec(QStringLiteral("PRAGMA synchronous=NORMAL")) ||
        !exec(QStringLiteral("PRAGMA mmap_size=%1").arg(kStartMapBytes)) ||
        !exec(QStringLiteral("BEGIN EXCLUSIVE")) || !exec(QStringLiteral("COMMIT"))) {
        return fail(lastError_);
    }
    QSqlQuery check(db_);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()) {
        return fail(check.lastError());
    }
    if (check.value(0).toString() != QStringLiteral("ok")) {
        return failWith(StoreFault::Corrupt, check.value(0).toString());
    }
    if (const StoreFault fault = migrate(); fault != StoreFault::None) return fault;
    return findKept();
}

StoreFault TallyStore::migrate() {
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        return fail(query.lastError());
    }
    const int version = query.value(0).toInt();
    if (!query.exec(QStringLiteral("PRAGMA application_id")) || !query.next()) {
        return fail(query.lastError());
    }
    const int applicationId = query.value(0).toInt();
    query = QSqlQuery();
    if (version > kSchemaVersion) {
        return failWith(StoreFault::Newer, QString::number(version));
    }
    if (applicationId != kApplicationId && (applicationId != 0 || version != 0)) {
        return failWith(StoreFault::Corrupt, QStringLiteral("application_id"));
    }
    if (version == kSchemaVersion) return StoreFault::None;
    return inTransaction([&] {
        for (int v = version; v < kSchemaVersion; ++v) {
            for (const QString& statement :
                 QString::fromLatin1(kMigrations[v]).split(u';', Qt::SkipEmptyParts)) {
                if (!exec(statement)) return false;
            }
        }
        return exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId)) &&
               exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
    });
}

StoreFault TallyStore::moveAside() {
    closeFile();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path() + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = path() + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    }
    if (!QFile::rename(path(), target)) return failWith(StoreFault::FolderUnwritable, folder_);
    // The log beside it belongs to it.
    const QString log = path() + QStringLiteral("-wal");
    if (QFileInfo::exists(log)) QFile::rename(log, target + QStringLiteral("-wal"));
    movedAside_ = target;
    return StoreFault::None;
}

StoreFault TallyStore::findKept() {
    evening_ = -1;
    keptRows_ = keptHands_ = 0;
    rowIds_.clear();
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral(
            "SELECT id FROM evening WHERE finished IS NULL ORDER BY id DESC LIMIT 1"))) {
        return fail(query.lastError());
    }
    if (!query.next()) return StoreFault::None;
    evening_ = query.value(0).toLongLong();
    query.prepare(QStringLiteral(
        "SELECT count(*), count(*) FILTER (WHERE c5 IS NOT ?) FROM tally_row WHERE evening = ?"));
    query.addBindValue(kResetRowNote);
    query.addBindValue(evening_);
    if (!exec(query) || !query.next()) return fail(lastError_);
    keptRows_ = query.value(0).toInt();
    keptHands_ = query.value(1).toInt();
    return StoreFault::None;
}

StoreFault TallyStore::continueKept(Evening& evening) {
    if (!isOpen() || evening_ < 0) return StoreFault::Failed;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT players, threshold, step, unit_price, summary, selected, part0, part1, part2,"
        " part3, part4, part5, part6, part7, part8, part9, part10 FROM evening WHERE id = ?"));
    query.addBindValue(evening_);
    if (!exec(query) || !query.next()) return fail(lastError_);
    evening.players = query.value(0).toInt();
    for (int i = 0; i < 3; ++i) evening.settings[std::size_t(i)] = query.value(1 + i).toString();
    evening.ledger.summary = query.value(4).toString();
    evening.ledger.selected = query.value(5).toInt();
    for (int p = 0; p < kStatusPartCount; ++p) {
        evening.ledger.parts[std::size_t(p)] = gbk(query.value(6 + p));
    }
    query.prepare(QStringLiteral(
        "SELECT id, c0, c1, c2, c3, c4, c5 FROM tally_row WHERE evening = ? ORDER BY id"));
    query.addBindValue(evening_);
    if (!exec(query)) return fail(lastError_);
    evening.rows.clear();
    evening.rows.reserve(std::size_t(keptRows_));
    rowIds_.clear();
    rowIds_.reserve(std::size_t(keptRows_));
    while (query.next()) {
        rowIds_.push_back(query.value(0).toLongLong());
        // Each row read into the allocation the table keeps it in.
        RowCells& cells = *evening.rows.emplace_back(std::make_unique<RowCells>());
        for (int c = 0; c < kColumnCount; ++c) cells[std::size_t(c)] = gbk(query.value(1 + c));
    }
    if (query.lastError().isValid()) return fail(query.lastError());
    query = QSqlQuery();
    return endStartReading();
}

StoreFault TallyStore::endStartReading() {
    if (!exec(QStringLiteral("PRAGMA mmap_size=0"))) return fail(lastError_);
    return StoreFault::None;
}

template <typename Change>
StoreFault TallyStore::inTransaction(Change change) {
    if (!db_.isOpen()) return StoreFault::Failed;
    // BEGIN and COMMIT as statements: the driver's own commit() does not
    // report SQLite's error code, which tells a full disk from other faults.
    if (!exec(QStringLiteral("BEGIN"))) return fail(lastError_);
    if (change() && exec(QStringLiteral("COMMIT"))) return StoreFault::None;
    const QSqlError error = lastError_;
    exec(QStringLiteral("ROLLBACK"));
    return fail(error);
}

bool TallyStore::insertRow(const RowCells& cells) {
    if (insertRow_.lastQuery().isEmpty()) {
        insertRow_ = QSqlQuery(db_);
        insertRow_.prepare(QStringLiteral(
            "INSERT INTO tally_row (evening, c0, c1, c2, c3, c4, c5) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    }
    insertRow_.bindValue(0, evening_);
    for (int c = 0; c < kColumnCount; ++c) insertRow_.bindValue(1 + c, blob(cells[std::size_t(c)]));
    if (!exec(insertRow_)) return false;
    rowIds_.push_back(insertRow_.lastInsertId().toLongLong());
    return true;
}

bool TallyStore::writeLedger(const Ledger& ledger) {
    if (updateLedger_.lastQuery().isEmpty()) {
        updateLedger_ = QSqlQuery(db_);
        updateLedger_.prepare(QStringLiteral(
            "UPDATE evening SET summary = ?, selected = ?, part0 = ?, part1 = ?, part2 = ?,"
            " part3 = ?, part4 = ?, part5 = ?, part6 = ?, part7 = ?, part8 = ?, part9 = ?,"
            " part10 = ? WHERE id = ?"));
    }
    updateLedger_.bindValue(0, ledger.summary.isNull() ? QStringLiteral("") : ledger.summary);
    updateLedger_.bindValue(1, ledger.selected);
    for (int p = 0; p < kStatusPartCount; ++p) {
        updateLedger_.bindValue(2 + p, blob(ledger.parts[std::size_t(p)]));
    }
    updateLedger_.bindValue(2 + kStatusPartCount, evening_);
    return exec(updateLedger_);
}

StoreFault TallyStore::startNew(const Evening& evening) {
    const StoreFault fault = inTransaction([&] {
        // The evenings left open are finished; one without rows has nothing
        // worth keeping.
        QSqlQuery query(db_);
        query.prepare(QStringLiteral(
            "UPDATE evening SET finished = ? WHERE finished IS NULL AND EXISTS"
            " (SELECT 1 FROM tally_row WHERE evening = evening.id)"));
        query.addBindValue(now());
        if (!exec(query)) return false;
        if (!exec(QStringLiteral("DELETE FROM evening WHERE finished IS NULL"))) return false;
        QSqlQuery insert(db_);
        insert.prepare(QStringLiteral(
            "INSERT INTO evening (started, players, threshold, step, unit_price, summary,"
            " selected) VALUES (?, ?, ?, ?, ?, '', -1)"));
        insert.addBindValue(now());
        insert.addBindValue(evening.players);
        for (const QString& setting : evening.settings) {
            insert.addBindValue(setting.isNull() ? QStringLiteral("") : setting);
        }
        if (!exec(insert)) return false;
        evening_ = insert.lastInsertId().toLongLong();
        rowIds_.clear();
        for (const std::unique_ptr<RowCells>& cells : evening.rows) {
            if (!insertRow(cells ? *cells : RowCells{})) return false;
        }
        return writeLedger(evening.ledger);
    });
    if (fault != StoreFault::None) return fault;
    keptRows_ = keptHands_ = 0;
    return endStartReading();
}

StoreFault TallyStore::appendRow(const RowCells& cells, const Ledger& ledger) {
    const std::size_t before = rowIds_.size();
    const StoreFault fault = inTransaction([&] { return insertRow(cells) && writeLedger(ledger); });
    if (fault != StoreFault::None) rowIds_.resize(before);
    return fault;
}

StoreFault TallyStore::deleteRow(int row, const Ledger& ledger) {
    if (row < 0 || std::size_t(row) >= rowIds_.size()) return StoreFault::Failed;
    const StoreFault fault = inTransaction([&] {
        QSqlQuery query(db_);
        query.prepare(QStringLiteral("DELETE FROM tally_row WHERE id = ?"));
        query.addBindValue(rowIds_[std::size_t(row)]);
        return exec(query) && writeLedger(ledger);
    });
    if (fault == StoreFault::None) rowIds_.erase(rowIds_.begin() + row);
    return fault;
}

StoreFault TallyStore::deleteAllRows(const Ledger& ledger) {
    const StoreFault fault = inTransaction([&] {
        QSqlQuery query(db_);
        query.prepare(QStringLiteral("DELETE FROM tally_row WHERE evening = ?"));
        query.addBindValue(evening_);
        return exec(query) && writeLedger(ledger);
    });
    if (fault == StoreFault::None) rowIds_.clear();
    return fault;
}

StoreFault TallyStore::setEveningColumn(const QString& column, const QVariant& value) {
    return inTransaction([&] {
        QSqlQuery query(db_);
        query.prepare(QStringLiteral("UPDATE evening SET %1 = ? WHERE id = ?").arg(column));
        query.addBindValue(value);
        query.addBindValue(evening_);
        return exec(query);
    });
}

StoreFault TallyStore::setSetting(int index, const QString& text) {
    if (index < 0 || index > 2) return StoreFault::Failed;
    return setEveningColumn(kSettingColumns[index], text.isNull() ? QStringLiteral("") : text);
}

StoreFault TallyStore::setPlayers(int players) {
    return setEveningColumn(QStringLiteral("players"), players);
}

StoreFault TallyStore::setSelected(int row) { return setEveningColumn(QStringLiteral("selected"), row); }

}  // namespace suanpan
