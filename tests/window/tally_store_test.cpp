// The store and its keeper on their own, with an evening and its history
// but no window: the journal that every command leaves in the file, an
// evening restored from it with its commands ready to undo, the file kept
// from other users, and a file kept by the first version of the program.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "modal_driver.hpp"
#include "store/evening_keeper.hpp"
#include "text/gbk.hpp"

using namespace suanpan;
using testing::askedIn;
using testing::clickCaption;
using testing::ModalAnswer;

namespace {

// The evening as a whole, to compare two of them.
struct State {
    std::vector<TallyRow> rows;
    LedgerState ledger;
    std::array<QString, kSettingCount> settings;
    tally::PlayerMode mode = tally::PlayerMode::FourPlayers;
    bool operator==(const State&) const = default;
};

State shownState(const Evening& e) {
    State s;
    for (int r = 0; r < e.rowCount(); ++r) s.rows.push_back(e.row(r));
    s.ledger = e.ledger();
    for (int i = 0; i < kSettingCount; ++i) s.settings[std::size_t(i)] = e.setting(Setting(i));
    s.mode = e.mode();
    return s;
}

QString describe(const State& s) {
    QStringList rows;
    for (const TallyRow& r : s.rows) rows << fromGbk(r.cells[0]) + u':' + fromGbk(r.cells[1]);
    return QStringLiteral("%1 rows [%2], selected %3, summary \"%4\", hands %5")
        .arg(s.rows.size())
        .arg(rows.join(u' '))
        .arg(s.ledger.selected)
        .arg(fromGbk(s.ledger.summary), fromGbk(s.ledger.counter(kHandsPart)));
}

// An evening as the window starts it, kept in `folder`; the question at
// start, if any, answered with `answer`.
struct Kept {
    Evening evening;
    History history{evening};
    EveningKeeper keeper;
    QString asked;

    Kept(const QString& folder, const QString& answer = QStringLiteral(u"是"))
        : keeper(evening, history, folder) {
        for (int part : kCounterParts) evening.setCounter(part, "0");
        // The question, if any, comes and goes within start().
        const ModalAnswer reply([this, answer](QWidget* box) {
            asked = askedIn(box).text;
            clickCaption(box, answer);
        });
        keeper.start();
        // A fault's message would come after; none is expected here.
        QCoreApplication::processEvents();
    }
    bool hand(int seat, std::int32_t hu) {
        auto change = wonHand(evening, seat, hu, evening.setting(Setting::Step));
        if (!change) return false;
        history.perform(std::move(*change));
        return true;
    }
    void perform(std::optional<LedgerChange> change) {
        QVERIFY(change.has_value());
        history.perform(std::move(*change));
    }
};

// A look into a file that no program has open.
class FileReader {
public:
    explicit FileReader(const QString& path) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db_.setDatabaseName(path);
        db_.open();
    }
    ~FileReader() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(kName);
    }
    QList<QVariantList> rows(const QString& statement) {
        QList<QVariantList> result;
        QSqlQuery query(db_);
        if (!query.exec(statement)) {
            qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
            return result;
        }
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i) row << query.value(i);
            result << row;
        }
        return result;
    }
    QVariant value(const QString& statement) {
        const auto r = rows(statement);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }

private:
    static constexpr const char* kName = "reader";
    QSqlDatabase db_;
};

}  // namespace

class TallyStoreTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void journalKeepsEveryCommand();
    void restoredEveningGoesOnWhereItStopped();
    void versionOneFileIsCarriedOver();
    void strayRowRestoresNothing_data();
    void strayRowRestoresNothing();
#ifdef Q_OS_UNIX
    void fileIsTheUsersAlone();
#endif

private:
    QString folder() const { return dir_->filePath(QStringLiteral("data")); }
    QString file() const { return QDir(folder()).filePath(TallyStore::fileName()); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TallyStoreTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TallyStoreTest::journalKeepsEveryCommand() {
    const QDateTime began = QDateTime::currentDateTime().addSecs(-1);
    State shown;
    {
        Kept k(folder());
        QVERIFY(k.keeper.keeping());
        QVERIFY(k.hand(1, 6));
        QVERIFY(k.hand(2, 12));
        k.perform(recount(k.evening));
        k.evening.setSetting(Setting::UnitPrice, u"1"_qs);
        k.evening.setMode(tally::PlayerMode::TwoPlayers);
        k.evening.setSelected(0);
        k.perform(deleteCurrent(k.evening));
        QVERIFY(k.history.undo());
        QVERIFY(k.history.redo());
        k.perform(deleteAll(k.evening));
        QVERIFY(k.history.undo());
        shown = shownState(k.evening);
    }
    const QDateTime ended = QDateTime::currentDateTime().addSecs(1);

    FileReader file(this->file());
    const auto journal = file.rows(QStringLiteral(
        "SELECT id, command, seat, hu, row, target, setting, value, at FROM journal ORDER BY id"));
    QStringList commands;
    for (const QVariantList& e : journal) commands << e[1].toString();
    QCOMPARE(commands, (QStringList{"hand", "hand", "reset", "setting", "mode", "delete", "undo",
                                    "redo", "delete_all", "undo"}));
    // A hand with the hu typed; a delete with its row; undo and redo with
    // the command they undid or redid.
    QCOMPARE(journal[0][2].toInt(), 1);
    QCOMPARE(journal[1][2].toInt(), 2);
    QCOMPARE(journal[1][3].toInt(), 12);
    QCOMPARE(journal[3][6].toInt(), 2);
    QCOMPARE(journal[3][7].toString(), u"1"_qs);
    QCOMPARE(journal[4][7].toString(), u"2"_qs);
    QCOMPARE(journal[5][4].toInt(), 0);
    QCOMPARE(journal[6][5], journal[5][0]);
    QCOMPARE(journal[7][5], journal[5][0]);
    QCOMPARE(journal[9][5], journal[8][0]);
    // Each at its local time, with the offset that says so.
    for (const QVariantList& e : journal) {
        const QDateTime at = QDateTime::fromString(e[8].toString(), Qt::ISODate);
        QVERIFY2(at.isValid() && at >= began && at <= ended, qPrintable(e[8].toString()));
        QCOMPARE(at.offsetFromUtc(), began.offsetFromUtc());
    }
    // Nothing written is taken back: the rows that 删除当前 and 删除全部
    // took are in the file, each with the entry that added it.
    const auto rows = file.rows(
        QStringLiteral("SELECT tally_row.reset, journal.command FROM tally_row JOIN journal"
                       " ON journal.id = tally_row.journal ORDER BY tally_row.id"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[2][0].toInt(), 1);
    QCOMPARE(rows[2][1].toString(), u"reset"_qs);
    // The evening's own row says what it shows.
    const auto evening = file.rows(
        QStringLiteral("SELECT shown_rows, shown_hands, players, unit_price, b1, b2 FROM evening"));
    QCOMPARE(evening.size(), 1);
    QCOMPARE(evening[0][0].toInt(), int(shown.rows.size()));
    QCOMPARE(evening[0][1].toInt(), 1);
    QCOMPARE(evening[0][2].toInt(), 2);
    QCOMPARE(evening[0][3].toString(), u"1"_qs);
    QCOMPARE(evening[0][4].toByteArray().toStdString(), shown.rows.back().cells[1]);
    QCOMPARE(evening[0][5].toByteArray().toStdString(), shown.rows.back().cells[2]);
}

void TallyStoreTest::restoredEveningGoesOnWhereItStopped() {
    // The first run: the state before each ledger command and after it.
    std::vector<State> before, after;
    State last;
    {
        Kept k(folder());
        const auto keep = [&](std::optional<LedgerChange> change) {
            QVERIFY(change.has_value());
            before.push_back(shownState(k.evening));
            k.history.perform(std::move(*change));
            after.push_back(shownState(k.evening));
        };
        for (int seat : {1, 2, 3, 4, 2}) {
            keep(wonHand(k.evening, seat, 8 + 2 * seat, k.evening.setting(Setting::Step)));
        }
        keep(recount(k.evening));
        k.evening.setSetting(Setting::Threshold, u"4"_qs);
        keep(wonHand(k.evening, 3, 4, k.evening.setting(Setting::Step)));
        k.evening.setSelected(1);
        keep(deleteCurrent(k.evening));
        keep(deleteAll(k.evening));
        // Undone and redone, and a command after an undo that drops the
        // redo: the journal must add up to this.
        QVERIFY(k.history.undo());
        QVERIFY(k.history.undo());
        QVERIFY(k.history.redo());
        before.pop_back();
        after.pop_back();
        k.evening.setSelected(0);
        keep(wonHand(k.evening, 1, 10, k.evening.setting(Setting::Step)));
        k.evening.setMode(tally::PlayerMode::ThreePlayers);
        k.evening.setSelected(3);
        QCoreApplication::processEvents();  // the row picked is kept once the pick is done
        last = shownState(k.evening);
    }

    Kept k(folder());
    const auto hands = std::count_if(last.rows.begin(), last.rows.end(),
                                     [](const TallyRow& r) { return !r.reset; });
    QCOMPARE(k.asked, EveningKeeper::restoreQuestion(int(hands)));
    QVERIFY2(shownState(k.evening) == last, qPrintable(describe(shownState(k.evening))));
    // Undo goes on into the commands before the restart, each back to the
    // evening as it was when the command was made.
    for (std::size_t i = before.size(); i-- > 0;) {
        QVERIFY(k.history.undo());
        State now = shownState(k.evening);
        now.settings = before[i].settings;
        now.mode = before[i].mode;
        QVERIFY2(now == before[i], qPrintable(QStringLiteral("undo of command %1: %2, want %3")
                                                  .arg(i)
                                                  .arg(describe(now), describe(before[i]))));
    }
    QVERIFY(!k.history.undo());
    for (std::size_t i = 0; i < after.size(); ++i) QVERIFY(k.history.redo());
    State redone = shownState(k.evening);
    QCOMPARE(redone.rows, after.back().rows);
    QCOMPARE(redone.ledger, after.back().ledger);
}

void TallyStoreTest::versionOneFileIsCarriedOver() {
    // Kept by the first version of the program: a finished evening of
    // three rows, and one of five (a reset row among them) to go on with.
    QVERIFY(QDir().mkpath(folder()));
    QVERIFY(QFile::copy(QStringLiteral(SUANPAN_FIXTURES "/tally-v1.sqlite"), file()));
    {
        Kept k(folder());
        QVERIFY(k.keeper.keeping());
        QCOMPARE(k.asked, u"上次的记录还在（共4手），要接着记吗？"_qs);
        const QStringList rows[] = {
            {"1", "0.5", "-0.5", "", "", u"甲方胡09胡,每人出:0.5元,共收:0.5元"_qs},
            {"2", "-0.5", "0.5", "", "", u"乙方胡10胡,每人出:1元,共收:1元"_qs},
            {"3", "1", "-1", "", "", u"甲方胡13胡,每人出:1.5元,共收:1.5元"_qs},
            {"0", "0", "0", "0", "0", u"重新计数！"_qs},
            {"5", "-0.5", "0.5", "", "", u"乙方胡07胡,每人出:0.5元,共收:0.5元"_qs}};
        QCOMPARE(k.evening.rowCount(), 5);
        for (int r = 0; r < 5; ++r) {
            QStringList cells;
            for (const std::string& c : k.evening.row(r).cells) cells << fromGbk(c);
            QCOMPARE(cells, rows[r]);
            QCOMPARE(k.evening.row(r).reset, r == 3);
        }
        QCOMPARE(k.evening.selected(), 1);
        QCOMPARE(fromGbk(k.evening.summary()), rows[4][5]);
        QStringList counters;
        for (int part : kCounterParts) counters << fromGbk(k.evening.counter(part));
        QCOMPARE(counters, (QStringList{"5", "2", "2", "0", "0"}));
        QCOMPARE(k.evening.setting(Setting::Threshold), u"7"_qs);
        QCOMPARE(k.evening.mode(), tally::PlayerMode::TwoPlayers);
        // It goes on: a hand, which undo takes back; the carried rows
        // themselves were never commands of this program's to undo.
        QVERIFY(k.hand(1, 7));
        QCOMPARE(fromGbk(k.evening.cell(5, 0)), u"6"_qs);
        QVERIFY(k.history.undo());
        QVERIFY(!k.history.undo());
        QCOMPARE(k.evening.rowCount(), 5);
    }
    FileReader file(this->file());
    QCOMPARE(file.value(QStringLiteral("PRAGMA user_version")).toInt(), TallyStore::kSchemaVersion);
    // The finished evening keeps its rows, carried into its journal too.
    const auto evenings = file.rows(QStringLiteral(
        "SELECT finished IS NOT NULL, shown_rows, shown_hands,"
        " (SELECT count(*) FROM journal WHERE evening = evening.id AND command = 'carried')"
        " FROM evening ORDER BY id"));
    QCOMPARE(evenings.size(), 2);
    QCOMPARE(evenings[0], (QVariantList{1, 3, 2, 1}));
    QCOMPARE(evenings[1], (QVariantList{0, 5, 4, 1}));
}

void TallyStoreTest::strayRowRestoresNothing_data() {
    // What damages the kept evening: a row left without the entry that
    // added it, found as the journal is read.
    QTest::addColumn<QString>("damage");
    QTest::newRow("in the middle of the journal")
        << u"DELETE FROM journal WHERE id = (SELECT min(id) + 2 FROM journal)"_qs;
    QTest::newRow("after its last entry")
        << u"DELETE FROM journal WHERE id = (SELECT max(id) FROM journal)"_qs;
}

void TallyStoreTest::strayRowRestoresNothing() {
    QFETCH(QString, damage);
    {
        // A hand, a transfer ticked as paid, two more hands.
        Kept k(folder());
        QVERIFY(k.hand(1, 10));
        k.evening.setPaid({2, 1, 150}, true);
        QVERIFY(k.hand(2, 10));
        QVERIFY(k.hand(3, 10));
    }
    {
        FileReader file(this->file());
        file.rows(damage);
        QCOMPARE(file.value(u"SELECT count(*) FROM journal"_qs).toInt(), 3);
    }

    // The question, answered 是; then the message that says why the evening
    // is not kept.
    Evening evening;
    History history(evening);
    for (int part : kCounterParts) evening.setCounter(part, "0");
    const State fresh = shownState(evening);
    EveningKeeper keeper(evening, history, folder());
    QStringList said;
    const auto answer = [&said](const QString& button) {
        return [&said, button](QWidget* box) {
            if (auto* text = box->findChild<QLabel*>(QStringLiteral("messageText")))
                said << text->text();
            for (QPushButton* b : box->findChildren<QPushButton*>()) {
                if (b->text() == button) b->click();
            }
        };
    };
    {
        const ModalAnswer question(answer(u"是"_qs));
        keeper.start();
    }
    const ModalAnswer fault(answer(u"确定"_qs));
    QTRY_COMPARE(said.size(), 2);
    QCOMPARE(said[0], EveningKeeper::restoreQuestion(3));
    QVERIFY2(said[1].contains(u"读写记录文件时出错"_qs), qPrintable(said[1]));
    QVERIFY(!keeper.keeping());
    // Nothing of what was read before the stray row stays: the evening is
    // as it was before the question, with nothing to undo.
    QVERIFY2(shownState(evening) == fresh, qPrintable(describe(shownState(evening))));
    QVERIFY(evening.paid().empty());
    QVERIFY(!history.undo());
    // The file the fault closed is closed for good: the program's next
    // opening of it, as the next start's, is not refused as taken.
    TallyStore again(folder());
    QCOMPARE(again.open(), StoreFault::None);
}

#ifdef Q_OS_UNIX
void TallyStoreTest::fileIsTheUsersAlone() {
    const auto mode = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                       : -1;
    };
    const mode_t umaskBefore = ::umask(0);
    {
        // Made afresh, whatever the umask.
        Kept k(folder());
        QVERIFY(k.hand(1, 6));
        QCOMPARE(mode(folder()), 0700);
        QCOMPARE(mode(file()), 0600);
        QCOMPARE(mode(file() + QStringLiteral("-wal")), 0600);
        // (Holding the file alone, SQLite keeps the log's index in memory.)
        const QString index = file() + QStringLiteral("-shm");
        if (QFile::exists(index)) QCOMPARE(mode(index), 0600);
    }
    // Left readable to others by an earlier version: put right.
    ::chmod(QFile::encodeName(folder()).constData(), 0755);
    ::chmod(QFile::encodeName(file()).constData(), 0644);
    {
        Kept k(folder());
        QCOMPARE(mode(folder()), 0700);
        QCOMPARE(mode(file()), 0600);
        QCOMPARE(mode(file() + QStringLiteral("-wal")), 0600);
    }
    ::umask(umaskBefore);
}
#endif

QTEST_MAIN(TallyStoreTest)
#include "tally_store_test.moc"
