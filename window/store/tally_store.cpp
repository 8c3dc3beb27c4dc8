#include "tally_store.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>
#include <QVariant>
#include <utility>

#include "evening/ledger_commands.hpp"
#include "row_cursor.hpp"
#include "text/gbk.hpp"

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

// From each schema version to the next; the file's user_version says how
// many of these it has been through. A step is statements, and may be
// followed by work of the store's own (migrateRows).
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
    // 1 to 2: the journal of every command; rows know the entry that added
    // them and whether they are reset rows; the evening keeps its counts,
    // last balances and names. The rows of each evening kept before are
    // carried into it by one entry (carryKeptRows).
    "CREATE TABLE journal ("
    "  id INTEGER PRIMARY KEY,"
    "  evening INTEGER NOT NULL REFERENCES evening(id),"
    "  at TEXT NOT NULL,"
    "  command TEXT NOT NULL,"
    "  seat INTEGER, hu INTEGER, row INTEGER, target INTEGER REFERENCES journal(id),"
    "  setting INTEGER, value TEXT, payee INTEGER, amount INTEGER,"
    "  selected_before INTEGER, selected_after INTEGER,"
    "  summary BLOB, count_hands BLOB, wins_1 BLOB, wins_2 BLOB, wins_3 BLOB, wins_4 BLOB);"
    "CREATE INDEX journal_by_evening ON journal(evening, id);"
    "ALTER TABLE tally_row ADD COLUMN journal INTEGER REFERENCES journal(id);"
    "ALTER TABLE tally_row ADD COLUMN reset INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE evening ADD COLUMN shown_rows INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE evening ADD COLUMN shown_hands INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE evening ADD COLUMN b1 BLOB;"
    "ALTER TABLE evening ADD COLUMN b2 BLOB;"
    "ALTER TABLE evening ADD COLUMN b3 BLOB;"
    "ALTER TABLE evening ADD COLUMN b4 BLOB;"
    "ALTER TABLE evening ADD COLUMN name1 TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE evening ADD COLUMN name2 TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE evening ADD COLUMN name3 TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE evening ADD COLUMN name4 TEXT NOT NULL DEFAULT '';",
};
static_assert(std::size(kMigrations) == TallyStore::kSchemaVersion);

const QString kSettingColumns[kSettingCount] = {QStringLiteral("threshold"), QStringLiteral("step"),
                                                QStringLiteral("unit_price")};

QByteArray blob(const std::string& text) { return QByteArray(text.data(), qsizetype(text.size())); }

std::string gbk(const QVariant& value) {
    const QByteArray bytes = value.toByteArray();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

QString nonNull(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// When an evening starts and finishes: UTC.
QString utcNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

// When a command was made: local time, with its offset from UTC.
QString localNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

int primaryCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

bool isLedgerCommand(JournalCommand command) {
    switch (command) {
        case JournalCommand::Hand:
        case JournalCommand::Reset:
        case JournalCommand::Delete:
        case JournalCommand::DeleteAll:
        case JournalCommand::Carried: return true;
        default: return false;
    }
}

}  // namespace

QString journalCommandName(JournalCommand command) {
    switch (command) {
        case JournalCommand::Hand: return QStringLiteral("hand");
        case JournalCommand::Reset: return QStringLiteral("reset");
        case JournalCommand::Delete: return QStringLiteral("delete");
        case JournalCommand::DeleteAll: return QStringLiteral("delete_all");
        case JournalCommand::Undo: return QStringLiteral("undo");
        case JournalCommand::Redo: return QStringLiteral("redo");
        case JournalCommand::Setting: return QStringLiteral("setting");
        case JournalCommand::Mode: return QStringLiteral("mode");
        case JournalCommand::Name: return QStringLiteral("name");
        case JournalCommand::Paid: return QStringLiteral("paid");
        case JournalCommand::Carried: return QStringLiteral("carried");
    }
    return {};
}

std::optional<JournalCommand> journalCommandNamed(std::string_view name) {
    const QLatin1StringView latin1(name.data(), qsizetype(name.size()));
    for (int c = 0; c <= int(JournalCommand::Carried); ++c) {
        if (journalCommandName(JournalCommand(c)) == latin1) return JournalCommand(c);
    }
    return std::nullopt;
}

EveningState stateOf(const Evening& evening) {
    EveningState state;
    state.mode = evening.mode();
    for (int s = 0; s < kSettingCount; ++s)
        state.settings[std::size_t(s)] = evening.setting(Setting(s));
    state.ledger = evening.ledger();
    state.rows = evening.rowCount();
    state.hands = evening.handRowCount();
    for (int seat = 1; seat <= 4; ++seat) {
        state.balances[std::size_t(seat - 1)] = evening.cell(state.rows - 1, balanceColumn(seat));
        state.names[std::size_t(seat - 1)] = evening.name(seat);
    }
    return state;
}

TallyStore::TallyStore(QString folder)
    : folder_(std::move(folder)),
      connection_(QStringLiteral("tally-store-") +
                  QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    // The SQL drivers are looked up on the thread that makes the store, not
    // on a thread that opens it:
    // - the lookup reads Qt's library paths, which the application object
    //   resets while it is made. A store made ahead of it is opened while it
    //   is being made, and a lookup there races with it (on Linux, a crash
    //   every few dozen starts);
    // - on Windows the lookup matches the plugins' file names with a regular
    //   expression, and the MinGW runtime frees the expression's per-thread
    //   state wrongly as a thread ends (a crash at the end of a thread that
    //   had opened the store).
    QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
}

TallyStore::~TallyStore() { closeFile(); }

QString TallyStore::path() const { return QDir(folder_).filePath(fileName()); }

void TallyStore::moveToThread(QThread* thread) {
    if (db_.isValid() && db_.driver() != nullptr) db_.driver()->moveToThread(thread);
}

void TallyStore::closeFile() {
    insertEntry_ = QSqlQuery();
    insertRow_ = QSqlQuery();
    writeState_ = QSqlQuery();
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
        case kSqliteLocked: fault = StoreFault::HeldByAnotherCopy; break;
        case kSqliteFull: fault = StoreFault::DiskFull; break;
        case kSqliteCantOpen:
        case kSqliteReadOnly: fault = StoreFault::FolderUnwritable; break;
        case kSqliteCorrupt:
        case kSqliteNotADatabase: fault = StoreFault::Corrupt; break;
        default: break;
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
    if (!QDir().mkpath(QFileInfo(folder_).absolutePath()) ||
        !store_files::keepPrivate(folder_, path()) || !QFileInfo(folder_).isDir()) {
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
    // power cut, and with FULL synchronisation each commit is on the disk
    // before the command that made it returns: a power cut takes back no
    // command that the window has shown.
    //
    // Until the evening is read or begun, the file is read through a memory
    // map: the check below reads every page, and the kept evening's journal
    // is read once more, which page by page through read calls cost several
    // times as much. Only reading goes through the map, and only at start.
    if (!exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) ||
        !exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !exec(QStringLiteral("PRAGMA synchronous=FULL")) ||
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
    check = QSqlQuery();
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
            if (v == 1 && !carryKeptRows()) return false;
        }
        return exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId)) &&
               exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
    });
}

bool TallyStore::carryKeptRows() {
    // Each evening kept before the journal: one entry that carries its rows
    // in, with what the window showed after them. A reset row is known by
    // its texts, the only way such a row was known then.
    QSqlQuery evenings(db_);
    evenings.setForwardOnly(true);
    if (!evenings.exec(QStringLiteral(
            "SELECT id, started, summary, selected, part1, part3, part5, part7, part9"
            " FROM evening ORDER BY id"))) {
        lastError_ = evenings.lastError();
        return false;
    }
    std::vector<JournalEntry> entries;
    std::vector<std::int64_t> ids;
    while (evenings.next()) {
        JournalEntry entry;
        entry.command = JournalCommand::Carried;
        entry.at = evenings.value(1).toString();
        LedgerState after;
        after.summary = toGbk(evenings.value(2).toString());
        after.selected = evenings.value(3).toInt();
        for (std::size_t c = 0; c < after.counters.size(); ++c) {
            after.counters[c] = gbk(evenings.value(4 + int(c)));
        }
        entry.after = std::move(after);
        ids.push_back(evenings.value(0).toLongLong());
        entries.push_back(std::move(entry));
    }
    evenings = QSqlQuery();
    const TallyRow reset = resetRow();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        JournalEntry& entry = entries[i];
        const std::int64_t evening = ids[i];
        if (!insertEntry(evening, entry)) return false;
        QSqlQuery update(db_);
        update.prepare(QStringLiteral(
            "UPDATE tally_row SET journal = ?,"
            " reset = (c0 = ? AND c1 = ? AND c2 = ? AND c3 = ? AND c4 = ? AND c5 = ?)"
            " WHERE evening = ?"));
        update.addBindValue(qint64(entry.id));
        for (const std::string& cell : reset.cells) update.addBindValue(blob(cell));
        update.addBindValue(qint64(evening));
        QSqlQuery counts(db_);
        counts.prepare(QStringLiteral(
            "UPDATE evening SET"
            " shown_rows = (SELECT count(*) FROM tally_row WHERE evening = evening.id),"
            " shown_hands = (SELECT count(*) FROM tally_row WHERE evening = evening.id AND NOT reset),"
            " b1 = (SELECT c1 FROM tally_row WHERE evening = evening.id ORDER BY id DESC LIMIT 1),"
            " b2 = (SELECT c2 FROM tally_row WHERE evening = evening.id ORDER BY id DESC LIMIT 1),"
            " b3 = (SELECT c3 FROM tally_row WHERE evening = evening.id ORDER BY id DESC LIMIT 1),"
            " b4 = (SELECT c4 FROM tally_row WHERE evening = evening.id ORDER BY id DESC LIMIT 1)"
            " WHERE id = ?"));
        counts.addBindValue(qint64(evening));
        if (!exec(update) || !exec(counts)) return false;
    }
    return true;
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
    QSqlQuery query(db_);
    if (!query.exec(
            QStringLiteral("SELECT id, shown_rows, shown_hands FROM evening WHERE finished IS NULL"
                           " ORDER BY id DESC LIMIT 1"))) {
        return fail(query.lastError());
    }
    if (!query.next()) return StoreFault::None;
    evening_ = query.value(0).toLongLong();
    keptRows_ = query.value(1).toInt();
    keptHands_ = query.value(2).toInt();
    return StoreFault::None;
}

StoreFault TallyStore::continueKept(EveningState& state, const JournalVisitor& each) {
    if (!isOpen() || evening_ < 0) return StoreFault::Failed;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT players, threshold, step, unit_price, selected, name1, name2, name3, name4"
        " FROM evening WHERE id = ?"));
    query.addBindValue(qint64(evening_));
    if (!exec(query) || !query.next()) return fail(lastError_);
    state.mode = modeOfPlayers(query.value(0).toInt());
    for (int s = 0; s < kSettingCount; ++s) {
        state.settings[std::size_t(s)] = query.value(1 + s).toString();
    }
    state.ledger.selected = query.value(4).toInt();
    for (int seat = 0; seat < 4; ++seat) {
        state.names[std::size_t(seat)] = query.value(5 + seat).toString();
    }
    query = QSqlQuery();
    if (const StoreFault fault = readJournal(evening_, false, each); fault != StoreFault::None) {
        return fault;
    }
    return endStartReading();
}

StoreFault TallyStore::readEvening(std::int64_t id, KeptEvening& kept) {
    if (!isOpen()) return StoreFault::Failed;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT players, threshold, step, unit_price, selected, name1, name2, name3, name4,"
        " shown_rows, shown_hands FROM evening WHERE id = ?"));
    query.addBindValue(qint64(id));
    if (!exec(query)) return fail(lastError_);
    if (!query.next()) return StoreFault::Failed;
    kept.id = id;
    kept.state.mode = modeOfPlayers(query.value(0).toInt());
    for (int s = 0; s < kSettingCount; ++s) {
        kept.state.settings[std::size_t(s)] = query.value(1 + s).toString();
    }
    kept.state.ledger.selected = query.value(4).toInt();
    for (int seat = 0; seat < 4; ++seat) {
        kept.state.names[std::size_t(seat)] = query.value(5 + seat).toString();
    }
    kept.state.rows = query.value(9).toInt();
    kept.state.hands = query.value(10).toInt();
    query = QSqlQuery();
    kept.journal.clear();
    return readJournal(id, true, [&kept](JournalEntry& entry) {
        kept.journal.push_back(std::move(entry));
        return true;
    });
}

StoreFault TallyStore::listEvenings(std::vector<EveningRecord>& evenings) {
    evenings.clear();
    if (!isOpen()) return StoreFault::Failed;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT id, started, finished, players, shown_rows, shown_hands, b1, b2, b3, b4,"
            " name1, name2, name3, name4 FROM evening ORDER BY id DESC"))) {
        return fail(query.lastError());
    }
    const auto local = [](const QVariant& utc) {
        const QDateTime t = QDateTime::fromString(utc.toString(), Qt::ISODate);
        return t.isValid() ? t.toLocalTime() : t;
    };
    while (query.next()) {
        EveningRecord& e = evenings.emplace_back();
        e.id = query.value(0).toLongLong();
        e.started = local(query.value(1));
        if (!query.value(2).isNull()) e.finished = local(query.value(2));
        e.players = query.value(3).toInt();
        e.rows = query.value(4).toInt();
        e.hands = query.value(5).toInt();
        for (int b = 0; b < 4; ++b) e.balances[std::size_t(b)] = gbk(query.value(6 + b));
        for (int n = 0; n < 4; ++n) e.names[std::size_t(n)] = query.value(10 + n).toString();
    }
    if (query.lastError().isValid()) return fail(query.lastError());
    return StoreFault::None;
}

StoreFault TallyStore::appendTo(std::int64_t evening, JournalEntry& entry) {
    return inTransaction([&] {
        if (!insertEntry(evening, entry)) return false;
        if (entry.command != JournalCommand::Name || entry.seat < 1 || entry.seat > 4) return true;
        QSqlQuery query(db_);
        query.prepare(QStringLiteral("UPDATE evening SET name%1 = ? WHERE id = ?").arg(entry.seat));
        query.addBindValue(nonNull(entry.value));
        query.addBindValue(qint64(evening));
        return exec(query);
    });
}

StoreFault TallyStore::readJournal(std::int64_t evening, bool withTimes,
                                   const JournalVisitor& each) {
    // The entries and the rows, each row to the entry that added it: both in
    // the order of their ids, so that one pass over the two puts them
    // together, and each entry is handed on as soon as its rows are read.
    // Each table is read straight on from the evening's first id to its
    // last (both found through the index), not row by row through the
    // index: an evening's entries and rows lie together, but for a name or
    // a tick added to a finished evening later, which only lengthens the
    // stretch read past other evenings' rows.
    //
    // What the reading finds wrong is reported once both queries have
    // ended: a fault closes the file, and SQLite does not close a
    // connection while a statement on it is still open.
    struct Found {
        std::optional<QSqlError> error;
        std::optional<QString> fault;  // of the journal, with its detail
    };
    const Found found = [&]() -> Found {
        const QString times = withTimes ? QStringLiteral("at") : QStringLiteral("NULL");
        RowCursor entries(db_,
                          QStringLiteral("SELECT id, %1, command, seat, hu, row, target, setting,"
                                         " value, payee, amount, selected_before, selected_after,"
                                         " summary, count_hands, wins_1, wins_2, wins_3, wins_4"
                                         " FROM journal WHERE +evening = ? AND id BETWEEN"
                                         " (SELECT min(id) FROM journal WHERE evening = ?)"
                                         " AND (SELECT max(id) FROM journal WHERE evening = ?)"
                                         " ORDER BY id")
                              .arg(times),
                          {evening, evening, evening});
        RowCursor rows(
            db_,
            QStringLiteral("SELECT journal, c0, c1, c2, c3, c4, c5, reset FROM tally_row"
                           " WHERE +evening = ? AND id BETWEEN"
                           " (SELECT min(id) FROM tally_row WHERE evening = ?)"
                           " AND (SELECT max(id) FROM tally_row WHERE evening = ?) ORDER BY id"),
            {evening, evening, evening});
        const auto readError = [&]() -> std::optional<QSqlError> {
            if (entries.error().isValid()) return entries.error();
            if (rows.error().isValid()) return rows.error();
            return std::nullopt;
        };
        if (auto error = readError()) return {error, std::nullopt};
        const Found withoutItsEntry{std::nullopt, QStringLiteral("tally_row without its entry")};
        // As the other readings: a NULL text reads as a null QString, a NULL
        // integer as -1 where it may be missing, and GBK texts stay bytes.
        const auto textAt = [](const RowCursor& r, int column) {
            return r.isNull(column) ? QString() : QString::fromUtf8(r.bytes(column));
        };
        const auto intOrNoneAt = [](const RowCursor& r, int column) {
            return r.isNull(column) ? -1 : int(r.integer(column));
        };
        const auto gbkAt = [](const RowCursor& r, int column) {
            return std::string(r.bytes(column));
        };
        bool rowAhead = rows.next();
        while (entries.next()) {
            JournalEntry entry;
            entry.id = entries.integer(0);
            entry.at = textAt(entries, 1);
            const auto command = journalCommandNamed(entries.bytes(2));
            if (!command) return {std::nullopt, textAt(entries, 2)};
            entry.command = *command;
            entry.seat = int(entries.integer(3));
            entry.hu = std::int32_t(entries.integer(4));
            entry.row = intOrNoneAt(entries, 5);
            entry.target = entries.integer(6);
            entry.setting = intOrNoneAt(entries, 7);
            entry.value = textAt(entries, 8);
            entry.payee = int(entries.integer(9));
            entry.amount = entries.integer(10);
            entry.selectedBefore = intOrNoneAt(entries, 11);
            if (isLedgerCommand(entry.command)) {
                LedgerState after;
                after.selected = intOrNoneAt(entries, 12);
                after.summary = gbkAt(entries, 13);
                for (std::size_t c = 0; c < after.counters.size(); ++c) {
                    after.counters[c] = gbkAt(entries, 14 + int(c));
                }
                entry.after = std::move(after);
            }
            for (; rowAhead; rowAhead = rows.next()) {
                const std::int64_t owner = rows.integer(0);
                if (owner > entry.id) break;
                if (owner < entry.id) return withoutItsEntry;
                // Each row read into the allocation the table keeps it in.
                auto& row = *entry.rows.emplace_back(std::make_unique<TallyRow>());
                for (int c = 0; c < kColumnCount; ++c) {
                    row.cells[std::size_t(c)] = gbkAt(rows, 1 + c);
                }
                row.reset = rows.integer(7) != 0;
            }
            // An entry short of rows that could not be read is a fault of
            // the file, not of the journal.
            if (!each(entry)) return {readError(), std::nullopt};
        }
        if (auto error = readError()) return {error, std::nullopt};
        if (rowAhead) return withoutItsEntry;
        return {};
    }();
    if (found.error) return fail(*found.error);
    if (found.fault) return failWith(StoreFault::Failed, *found.fault);
    return StoreFault::None;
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

bool TallyStore::insertEntry(std::int64_t evening, JournalEntry& entry) {
    if (insertEntry_.lastQuery().isEmpty()) {
        insertEntry_ = QSqlQuery(db_);
        insertEntry_.prepare(QStringLiteral(
            "INSERT INTO journal (evening, at, command, seat, hu, row, target, setting, value,"
            " payee, amount, selected_before, selected_after, summary, count_hands,"
            " wins_1, wins_2, wins_3, wins_4)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        insertRow_ = QSqlQuery(db_);
        insertRow_.prepare(
            QStringLiteral("INSERT INTO tally_row (evening, journal, c0, c1, c2, c3, c4, c5, reset)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    }
    const JournalCommand c = entry.command;
    const auto orNull = [](bool given, const QVariant& value) {
        return given ? value : QVariant();
    };
    if (entry.at.isEmpty()) entry.at = localNow();
    QSqlQuery& q = insertEntry_;
    q.bindValue(0, qint64(evening));
    q.bindValue(1, entry.at);
    q.bindValue(2, journalCommandName(c));
    const bool seated =
        c == JournalCommand::Hand || c == JournalCommand::Name || c == JournalCommand::Paid;
    q.bindValue(3, orNull(seated, entry.seat));
    q.bindValue(4, orNull(c == JournalCommand::Hand, entry.hu));
    q.bindValue(5, orNull(c == JournalCommand::Delete, entry.row));
    q.bindValue(
        6, orNull(c == JournalCommand::Undo || c == JournalCommand::Redo, qint64(entry.target)));
    q.bindValue(7, orNull(c == JournalCommand::Setting, entry.setting));
    const bool valued = c == JournalCommand::Setting || c == JournalCommand::Mode ||
                        c == JournalCommand::Name || c == JournalCommand::Paid;
    q.bindValue(8, orNull(valued, nonNull(entry.value)));
    q.bindValue(9, orNull(c == JournalCommand::Paid, entry.payee));
    q.bindValue(10, orNull(c == JournalCommand::Paid, qint64(entry.amount)));
    const bool ledger = isLedgerCommand(c) && entry.after.has_value();
    q.bindValue(11, orNull(ledger, entry.selectedBefore));
    q.bindValue(12, orNull(ledger, ledger ? entry.after->selected : -1));
    q.bindValue(13, orNull(ledger, ledger ? blob(entry.after->summary) : QByteArray()));
    for (int i = 0; i < 5; ++i) {
        q.bindValue(14 + i, orNull(ledger, ledger ? blob(entry.after->counters[std::size_t(i)])
                                                  : QByteArray()));
    }
    if (!exec(q)) return false;
    entry.id = q.lastInsertId().toLongLong();
    for (const std::unique_ptr<TallyRow>& row : entry.rows) {
        const TallyRow empty;
        const TallyRow& r = row ? *row : empty;
        insertRow_.bindValue(0, qint64(evening));
        insertRow_.bindValue(1, qint64(entry.id));
        for (int i = 0; i < kColumnCount; ++i)
            insertRow_.bindValue(2 + i, blob(r.cells[std::size_t(i)]));
        insertRow_.bindValue(8, r.reset ? 1 : 0);
        if (!exec(insertRow_)) return false;
    }
    return true;
}

bool TallyStore::writeState(std::int64_t evening, const EveningState& state) {
    if (writeState_.lastQuery().isEmpty()) {
        writeState_ = QSqlQuery(db_);
        writeState_.prepare(QStringLiteral(
            "UPDATE evening SET players = ?, threshold = ?, step = ?, unit_price = ?, summary = ?,"
            " selected = ?, part1 = ?, part3 = ?, part5 = ?, part7 = ?, part9 = ?,"
            " shown_rows = ?, shown_hands = ?, b1 = ?, b2 = ?, b3 = ?, b4 = ?,"
            " name1 = ?, name2 = ?, name3 = ?, name4 = ? WHERE id = ?"));
    }
    QSqlQuery& q = writeState_;
    q.bindValue(0, playerCount(state.mode));
    for (int s = 0; s < kSettingCount; ++s)
        q.bindValue(1 + s, nonNull(state.settings[std::size_t(s)]));
    q.bindValue(4, fromGbk(state.ledger.summary));
    q.bindValue(5, state.ledger.selected);
    for (int c = 0; c < 5; ++c) q.bindValue(6 + c, blob(state.ledger.counters[std::size_t(c)]));
    q.bindValue(11, state.rows);
    q.bindValue(12, state.hands);
    for (int b = 0; b < 4; ++b) q.bindValue(13 + b, blob(state.balances[std::size_t(b)]));
    for (int n = 0; n < 4; ++n) q.bindValue(17 + n, nonNull(state.names[std::size_t(n)]));
    q.bindValue(21, qint64(evening));
    return exec(q);
}

StoreFault TallyStore::startNew(const Evening& now) {
    std::int64_t started = -1;
    const StoreFault fault = inTransaction([&] {
        // The evenings left open are finished; one in which nothing was done
        // has nothing worth keeping.
        QSqlQuery query(db_);
        query.prepare(
            QStringLiteral("UPDATE evening SET finished = ? WHERE finished IS NULL AND EXISTS"
                           " (SELECT 1 FROM journal WHERE evening = evening.id)"));
        query.addBindValue(utcNow());
        if (!exec(query)) return false;
        if (!exec(QStringLiteral("DELETE FROM evening WHERE finished IS NULL"))) return false;
        const EveningState state = stateOf(now);
        QSqlQuery insert(db_);
        insert.prepare(QStringLiteral(
            "INSERT INTO evening (started, players, threshold, step, unit_price, summary,"
            " selected) VALUES (?, ?, ?, ?, ?, '', -1)"));
        insert.addBindValue(utcNow());
        insert.addBindValue(playerCount(state.mode));
        for (const QString& setting : state.settings) insert.addBindValue(nonNull(setting));
        if (!exec(insert)) return false;
        started = insert.lastInsertId().toLongLong();
        // Rows that the table already shows are carried into it.
        if (now.rowCount() > 0) {
            JournalEntry carried;
            carried.command = JournalCommand::Carried;
            carried.after = state.ledger;
            for (int r = 0; r < now.rowCount(); ++r) {
                carried.rows.push_back(std::make_unique<TallyRow>(now.row(r)));
            }
            if (!insertEntry(started, carried)) return false;
        }
        return writeState(started, state);
    });
    if (fault != StoreFault::None) return fault;
    evening_ = started;
    keptRows_ = keptHands_ = 0;
    return endStartReading();
}

StoreFault TallyStore::append(JournalEntry& entry, const EveningState& now) {
    if (evening_ < 0) return StoreFault::Failed;
    return inTransaction([&] { return insertEntry(evening_, entry) && writeState(evening_, now); });
}

StoreFault TallyStore::setSelected(int row) {
    return inTransaction([&] {
        QSqlQuery query(db_);
        query.prepare(QStringLiteral("UPDATE evening SET selected = ? WHERE id = ?"));
        query.addBindValue(row);
        query.addBindValue(qint64(evening_));
        return exec(query);
    });
}

}  // namespace suanpan
