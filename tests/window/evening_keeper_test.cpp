// The evening kept on disk: offered back at start and restored exactly, and
// every fault of the file leaving the tally working with one message.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>
#include <memory>
#include <thread>

#include "modal_driver.hpp"
#include "started_window.hpp"
#include "table/counter_status_bar.hpp"
#include "table/table_ops.hpp"
#include "table/tally_list.hpp"
#include "text/gbk.hpp"

using namespace suanpan;
using namespace suanpan::testing;

namespace {

// The dialogs that open while it lives, each noted: each prompt answered
// with the next of `hus` and Enter, each message box with the button of
// caption `answer`.
struct Dialogs {
    QString answer = QStringLiteral(u"是");
    QStringList hus;
    ModalScript script{[this](QWidget* dialog) {
        if (isPrompt(dialog)) {
            answerPrompt(dialog, hus.isEmpty() ? QString() : hus.takeFirst());
        } else {
            clickCaption(dialog, answer);
        }
    }};
    QList<Asked> boxes() const {
        QList<Asked> boxes;
        for (const Asked& a : script.asked()) {
            if (!a.prompt) boxes << a;
        }
        return boxes;
    }
};

// The answer that each run of the program, on the test's folder, gives to
// the question at start: none of its own; Dialogs answers it, and notes it.
const QString kDialogsAnswer;

// Everything the window shows that the store keeps, and the commands its
// undo and redo items offer.
struct Shown {
    QList<QStringList> rows;
    int selected = -1;
    QString summary;
    QStringList parts, settings;
    QList<bool> radios, seatButtons;
    QString undoItem, redoItem;
    bool operator==(const Shown&) const = default;
};

Shown shown(const MainWindow& w) {
    Shown s;
    const TallyList& list = *w.tallyList();
    for (int r = 0; r < countRows(list); ++r) {
        QStringList row;
        for (int c = 0; c < 6; ++c) row << fromGbk(readCell(list, r, c));
        s.rows << row;
    }
    s.selected = currentRow(list);
    s.summary = w.summaryLabel()->text();
    for (int p = 0; p < 11; ++p) s.parts << fromGbk(readPart(*w.counterStatusBar(), p));
    s.settings = {w.thresholdEdit()->text(), w.stepEdit()->text(), w.unitPriceEdit()->text()};
    s.radios = {w.twoPlayersRadio()->isChecked(), w.threePlayersRadio()->isChecked(),
                w.fourPlayersRadio()->isChecked()};
    for (int seat = 1; seat <= 4; ++seat) s.seatButtons << w.seatWonButton(seat)->isEnabled();
    s.undoItem = w.undoItem()->text() + (w.undoItem()->isEnabled() ? "" : " (disabled)");
    s.redoItem = w.redoItem()->text() + (w.redoItem()->isEnabled() ? "" : " (disabled)");
    return s;
}

char* describe(const Shown& s) {
    QString text =
        QStringLiteral(
            "%1 rows, selected %2, summary \"%3\", parts [%4], settings [%5], "
            "items \"%6\" \"%7\"")
            .arg(s.rows.size())
            .arg(s.selected)
            .arg(s.summary, s.parts.join(u'|'), s.settings.join(u'|'), s.undoItem, s.redoItem);
    if (!s.rows.isEmpty()) text += QStringLiteral(", last row [%1]").arg(s.rows.last().join(u'|'));
    return qstrdup(qPrintable(text));
}

void hand(MainWindow& w, Dialogs& dialogs, int seat, const QString& hu) {
    dialogs.hus << hu;
    w.onSeatWon(seat);
    QCoreApplication::processEvents();
}

// A few hands, a reset row, a mode and settings change, a deleted row and
// a row picked by hand.
void playAnEvening(MainWindow& w, Dialogs& dialogs) {
    hand(w, dialogs, 1, QStringLiteral("6"));
    hand(w, dialogs, 2, QStringLiteral("12"));
    dialogs.answer = QStringLiteral(u"确定");
    w.onRecount();
    QTest::mouseClick(w.threePlayersRadio(), Qt::LeftButton, {}, QPoint(6, 8));
    w.unitPriceEdit()->setText(QStringLiteral(u"１.5x"));
    w.thresholdEdit()->setText(QStringLiteral("9"));
    hand(w, dialogs, 3, QStringLiteral("15"));
    hand(w, dialogs, 1, QStringLiteral("9"));
    setCurrentRow(*w.tallyList(), 1);
    w.onDeleteCurrent();
    setCurrentRow(*w.tallyList(), 2);
    QCoreApplication::processEvents();
}

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QString();
}

}  // namespace

namespace QTest {
template <>
char* toString(const Shown& s) {
    return describe(s);
}
}  // namespace QTest

class EveningKeeperTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void restoredWindowGoesOnAsIfNeverClosed();
    void restoredWindowShowsItsSelectedRow();
    void noStartsEmptyAndKeepsTheOldEveningFinished();
    void nothingToRestoreAsksNothing_data();
    void nothingToRestoreAsksNothing();
    void faultLeavesTheTallyWorking_data();
    void faultLeavesTheTallyWorking();
    void secondCopyKeepsNothingOfItsOwn();
    void eveningReadAheadBelongsToTheThreadThatAsked();

private:
    QString folder() const { return dir_->filePath(QStringLiteral("data")); }
    QString file() const { return QDir(folder()).filePath(TallyStore::fileName()); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void EveningKeeperTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void EveningKeeperTest::restoredWindowGoesOnAsIfNeverClosed() {
    Dialogs dialogs;
    StartedWindow first(folder(), kDialogsAnswer);
    QVERIFY(first.start());
    playAnEvening(*first, dialogs);
    QVERIFY(dialogs.boxes().size() == 1);  // the question of 重新计数
    const Shown before = shown(*first);
    QCOMPARE(before.rows.size(), 4);
    first.endKeeping();  // the program ends; its window stays as a yardstick

    dialogs.answer = QStringLiteral(u"是");
    StartedWindow second(folder(), kDialogsAnswer);
    QVERIFY(second.start());
    QCOMPARE(dialogs.boxes().size(), 2);
    const Asked question = dialogs.boxes().last();
    QCOMPARE(question.title, QStringLiteral(u"温馨提示"));
    QCOMPARE(question.text, QStringLiteral(u"上次的记录还在（共3手），要接着记吗？"));
    QCOMPARE(question.buttons, (QStringList{QStringLiteral(u"是"), QStringLiteral(u"否")}));
    QVERIFY(question.icon);
    QCOMPARE(shown(*second), before);

    // The figures go on from where they were, in both windows alike.
    for (MainWindow* w : {first.get(), second.get()}) {
        hand(*w, dialogs, 2, QStringLiteral("20"));
        w->stepEdit()->setText(QStringLiteral("4"));
        hand(*w, dialogs, 3, QStringLiteral("11"));
    }
    QCOMPARE(shown(*second), shown(*first));
    QCOMPARE(dialogs.boxes().size(), 2);
}

// An evening longer than the table shows comes back with its selected row
// in view, as any command leaves it: the last row at the bottom, as after
// the last hand, and a row picked near the top.
void EveningKeeperTest::restoredWindowShowsItsSelectedRow() {
    Dialogs dialogs;
    auto last = std::make_unique<StartedWindow>(folder(), kDialogsAnswer);
    QVERIFY(last->start());
    for (int h = 0; h < 25; ++h) hand(**last, dialogs, 1 + h % 4, QStringLiteral("9"));
    for (const int picked : {24, 3}) {
        setCurrentRow(*(*last)->tallyList(), picked);
        scrollRowIntoView(*(*last)->tallyList(), picked);
        QCoreApplication::processEvents();
        const int top = (*last)->tallyList()->verticalScrollBar()->value();
        if (picked == 24) QVERIFY2(top > 0, "the table shows every row: too few to scroll");
        last->endKeeping();

        auto next = std::make_unique<StartedWindow>(folder(), kDialogsAnswer);
        QVERIFY(next->start());
        const TallyList& list = *(*next)->tallyList();
        QCOMPARE(currentRow(list), picked);
        if (picked == 24) QCOMPARE(list.verticalScrollBar()->value(), top);
        const QRect selected = list.visualRect(list.model()->index(picked, 0));
        QVERIFY(list.viewport()->rect().contains(selected));
        last = std::move(next);
    }
}

void EveningKeeperTest::noStartsEmptyAndKeepsTheOldEveningFinished() {
    Dialogs dialogs;
    {
        StartedWindow run(folder(), kDialogsAnswer);
        QVERIFY(run.start());
        hand(*run, dialogs, 1, QStringLiteral("6"));
        hand(*run, dialogs, 4, QStringLiteral("8"));
    }
    dialogs.answer = QStringLiteral(u"否");
    Shown fresh;
    {
        StartedWindow run(folder(), kDialogsAnswer);
        fresh = shown(*run);
        QVERIFY(run.start());
        QCOMPARE(dialogs.boxes().size(), 1);
        QCOMPARE(shown(*run), fresh);
    }
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(file());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral(
            "SELECT e.finished IS NOT NULL, count(r.id) FROM evening e LEFT JOIN tally_row r"
            " ON r.evening = e.id GROUP BY e.id ORDER BY e.id")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toBool(), true);
        QCOMPARE(q.value(1).toInt(), 2);
        QVERIFY(q.next());  // the evening that the run answering 否 began
        QCOMPARE(q.value(0).toBool(), false);
        QCOMPARE(q.value(1).toInt(), 0);
        QVERIFY(!q.next());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    StartedWindow run(folder(), kDialogsAnswer);
    QVERIFY(run.start());
    QCOMPARE(dialogs.boxes().size(), 1);  // nothing left to offer
    QCOMPARE(shown(*run), fresh);
}

void EveningKeeperTest::nothingToRestoreAsksNothing_data() {
    QTest::addColumn<std::function<void(MainWindow&, Dialogs&)>>("lastRun");
    QTest::newRow("first start") << std::function<void(MainWindow&, Dialogs&)>();
    QTest::newRow("no rows, other settings") << std::function([](MainWindow& w, Dialogs&) {
        QTest::mouseClick(w.twoPlayersRadio(), Qt::LeftButton, {}, QPoint(6, 8));
        w.thresholdEdit()->setText(QStringLiteral("10"));
    });
    QTest::newRow("every row deleted one by one") << std::function([](MainWindow& w, Dialogs& d) {
        hand(w, d, 1, QStringLiteral("6"));
        hand(w, d, 2, QStringLiteral("6"));
        w.onDeleteCurrent();
        w.onDeleteCurrent();
    });
    QTest::newRow("删除全部 last") << std::function([](MainWindow& w, Dialogs& d) {
        hand(w, d, 1, QStringLiteral("6"));
        hand(w, d, 3, QStringLiteral("7"));
        w.onDeleteAll();
    });
}

void EveningKeeperTest::nothingToRestoreAsksNothing() {
    QFETCH(std::function<void(MainWindow&, Dialogs&)>, lastRun);
    Dialogs dialogs;
    if (lastRun) {
        StartedWindow run(folder(), kDialogsAnswer);
        QVERIFY(run.start());
        lastRun(*run, dialogs);
        QCOMPARE(countRows(*run->tallyList()), 0);
    }
    dialogs.script.clear();
    StartedWindow run(folder(), kDialogsAnswer);
    const Shown fresh = shown(*run);
    QVERIFY(run.start());
    QVERIFY(run.keeper()->store().isOpen());
    QCOMPARE(dialogs.boxes().size(), 0);
    QCOMPARE(shown(*run), fresh);
}

// Each fault: `prepare` readies the folder (given the test's folder and
// file), `before` plays the evening that the run offers back (none: the
// fault meets the run at start).
using Prepare = std::function<bool(const QString& folder, const QString& file)>;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool truncateToHalf(const QString&, const QString& file) {
    QFile f(file);
    return f.exists() && f.resize(f.size() / 2);
}

// Fills the small disk that the folder is on (see with_small_disk.sh) to
// the last byte.
bool fillTheDisk(const QString& folder, const QString&) {
    if (!QDir().mkpath(folder)) return false;
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    QByteArray byte(1, 'x');
    while (filler.write(byte) == 1) {
    }
    return true;
}

}  // namespace

void EveningKeeperTest::faultLeavesTheTallyWorking_data() {
    QTest::addColumn<bool>("smallDisk");  // the folder is on a small disk of its own
    QTest::addColumn<bool>("played");     // the last run left an evening
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("movedAside");

    QTest::newRow("folder cannot be created")
        << false << false
        << Prepare([](const QString& folder, const QString&) { return writeFile(folder, "x"); })
        << QStringLiteral(u"存放记录的文件夹无法建立或写入") << false;
    QTest::newRow("file cannot be written")
        << false << false
        << Prepare([](const QString&, const QString& file) { return QDir().mkpath(file); })
        << QStringLiteral(u"存放记录的文件夹无法建立或写入") << false;
    QTest::newRow("full disk at start")
        << true << false << Prepare(fillTheDisk) << QStringLiteral(u"磁盘已满") << false;
    QTest::newRow("full disk during the evening")
        << true << true << Prepare(fillTheDisk) << QStringLiteral(u"磁盘已满") << false;
    QTest::newRow("not a database")
        << false << false << Prepare([](const QString& folder, const QString& file) {
               return QDir().mkpath(folder) &&
                      writeFile(file, QByteArray("tally\n").repeated(1000));
           })
        << QStringLiteral(u"记录文件已损坏，已改名保留为") << true;
    QTest::newRow("truncated") << false << true << Prepare(truncateToHalf)
                               << QStringLiteral(u"记录文件已损坏，已改名保留为") << true;
    QTest::newRow("written by a newer version")
        << false << true << Prepare([](const QString&, const QString& file) {
               QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
               db.setDatabaseName(file);
               const bool ok =
                   db.open() && QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=%1")
                                                       .arg(TallyStore::kSchemaVersion + 1));
               db.close();
               db = QSqlDatabase();
               QSqlDatabase::removeDatabase(QStringLiteral("newer"));
               return ok;
           })
        << QStringLiteral(u"记录文件是更新版本的桌边算盘写的") << false;
}

void EveningKeeperTest::faultLeavesTheTallyWorking() {
    QFETCH(bool, smallDisk);
    QFETCH(bool, played);
    QFETCH(Prepare, prepare);
    QFETCH(QString, why);
    QFETCH(bool, movedAside);
    if (smallDisk) {
        const QString disk = qEnvironmentVariable("SUANPAN_SMALL_DISK");
        if (disk.isEmpty()) QSKIP("no small disk (SUANPAN_SMALL_DISK) to fill");
        dir_ = std::make_unique<QTemporaryDir>(disk + QStringLiteral("/test-XXXXXX"));
        QVERIFY(dir_->isValid());
    }
    Dialogs dialogs;
    if (played) {
        StartedWindow run(folder(), kDialogsAnswer);
        QVERIFY(run.start());
        for (int i = 0; i < 40; ++i) hand(*run, dialogs, 1 + i % 4, QStringLiteral("9"));
    }
    QVERIFY(prepare(folder(), file()));
    const QString before = fileText(file());
    const QStringList filesBefore = QDir(folder()).entryList(QDir::Files);

    dialogs.script.clear();
    StartedWindow run(folder(), kDialogsAnswer);
    QVERIFY(run.start());
    MainWindow& w = *run;
    // A fault at start shows the message; one later shows it at the first
    // command that meets it, and only then.
    hand(w, dialogs, 1, QStringLiteral("6"));
    hand(w, dialogs, 2, QStringLiteral("7"));
    w.onDeleteCurrent();
    w.thresholdEdit()->setText(QStringLiteral("5"));
    hand(w, dialogs, 3, QStringLiteral("5"));

    QStringList texts;
    for (const Asked& b : dialogs.boxes()) texts << b.text;
    const QStringList faults = texts.filter(QStringLiteral(u"这次的记录不会保存到磁盘上"));
    QVERIFY2(faults.size() == 1, qPrintable(texts.join(u'\n')));
    QVERIFY2(faults.first().contains(why), qPrintable(faults.first()));
    QVERIFY(!run.keeper()->store().isOpen());

    // The tally goes on: restored or not, the hands after the fault count.
    const int offered =
        played && dialogs.boxes().first().text.startsWith(QStringLiteral(u"上次")) ? 40 : 0;
    QCOMPARE(countRows(*w.tallyList()), offered + 2);
    QCOMPARE(fromGbk(readCell(*w.tallyList(), offered + 1, 0)), QString::number(offered + 2));

    const QStringList filesAfter = QDir(folder()).entryList(QDir::Files);
    if (movedAside) {
        const QStringList aside = filesAfter.filter(QStringLiteral(".damaged-"));
        QCOMPARE(aside.size(), 1);
        QVERIFY(faults.first().contains(aside.first()));
        QCOMPARE(fileText(QDir(folder()).filePath(aside.first())), before);
        QVERIFY(!QFileInfo::exists(file()));
    } else if (QFileInfo(file()).isFile() && !smallDisk) {
        QCOMPARE(fileText(file()), before);  // left as it was
    }
}

void EveningKeeperTest::secondCopyKeepsNothingOfItsOwn() {
    Dialogs dialogs;
    StartedWindow first(folder(), kDialogsAnswer);
    QVERIFY(first.start());
    hand(*first, dialogs, 1, QStringLiteral("6"));

    StartedWindow second(folder(), kDialogsAnswer);
    QVERIFY(second.start());
    QCOMPARE(dialogs.boxes().size(), 1);
    QVERIFY(dialogs.boxes().first().text.contains(QStringLiteral(u"另一个桌边算盘窗口已经打开")));
    hand(*second, dialogs, 2, QStringLiteral("6"));
    hand(*second, dialogs, 2, QStringLiteral("6"));
    hand(*first, dialogs, 3, QStringLiteral("6"));
    QCOMPARE(countRows(*second->tallyList()), 2);
    QCOMPARE(dialogs.boxes().size(), 1);
    const Shown kept = shown(*first);
    first.reset();

    // The file holds the first copy's evening and nothing of the second's.
    dialogs.script.clear();
    StartedWindow third(folder(), kDialogsAnswer);
    QVERIFY(third.start());
    QCOMPARE(dialogs.boxes().size(), 1);
    QCOMPARE(dialogs.boxes().first().text,
             QStringLiteral(u"上次的记录还在（共2手），要接着记吗？"));
    QCOMPARE(shown(*third), kept);
}

// The program asks for the kept evening before its application object
// exists, so the thread that asks need not be the application's: what the
// reading thread makes is handed to the thread that asked, and is used and
// ended there.
void EveningKeeperTest::eveningReadAheadBelongsToTheThreadThatAsked() {
#ifdef Q_OS_WIN
    QSKIP("on Windows the evening is read ahead only once the application exists");
#endif
    Dialogs dialogs;
    StartedWindow first(folder(), kDialogsAnswer);
    QVERIFY(first.start());
    playAnEvening(*first, dialogs);
    first.endKeeping();

    StoreFault fault = StoreFault::Failed;
    int rows = -1;
    bool ownedByCaller = false;
    std::thread caller([&] {
        StoreOpening opening = EveningKeeper::openAhead(folder());
        const OpenedStore opened = opening.opened.get();
        fault = opened.file.fault == StoreFault::None ? opened.keptFault : opened.file.fault;
        if (!opened.kept) return;
        rows = opened.kept->rowCount();
        ownedByCaller = opened.kept->thread() == QThread::currentThread();
    });
    caller.join();
    QCOMPARE(fault, StoreFault::None);
    QCOMPARE(rows, 4);
    QVERIFY(ownedByCaller);
}

QTEST_MAIN(EveningKeeperTest)
#include "evening_keeper_test.moc"
