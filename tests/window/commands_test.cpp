// The won-hand command and the ledger commands, driven through the window's
// buttons, its real prompt and message boxes and its pop-up menu.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "main_window.hpp"
#include "modal_driver.hpp"
#include "started_window.hpp"
#include "table/counter_status_bar.hpp"
#include "table/table_ops.hpp"
#include "table/tally_list.hpp"
#include "text/gbk.hpp"

using namespace suanpan;
using testing::ModalAnswer;
using testing::ModalScript;
using testing::StartedWindow;
using testing::whenPopupOpens;

namespace {

// What a prompt or message box showed while it was open.
struct Seen {
    QString title;
    QString text;
    QString selected;  // the prompt's selected text
    // Stays false when the dialog never opened, so a test can tell a missing dialog from one that
    // showed empty texts.
    bool shown = false;
};

}  // namespace

// Each slot runs on a freshly started window from init() that cleanup() resets, so rows, counters,
// settings and the player mode never carry over between slots or data rows.
class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void scriptedGame();
    void newBalancesStartFromTheLastRow();
    void cancelAndRefusalChangeNothing_data();
    void cancelAndRefusalChangeNothing();
    void counterThatIsNotANumber();

    void recount_data();
    void recount();

    void deleteCurrent_data();
    void deleteCurrent();
    void deleteAll();

    void rightPressThenDeleteCurrent();
    void rightPressOnHeaderShowsNoMenu();
    void rightPressThenEscape();
    void menuOpensBesideThePointer();
    void exitItemEndsTheEventLoopWithZero();

private:
    // Presses a seat's won button and answers the prompt with `hu` (typed over
    // the selected initial text), or cancels it when `hu` is empty. A refusal
    // box, if one follows, is closed with Enter and reported in `refusal`.
    Seen winHand(int seat, const QString& hu, Seen* refusal = nullptr);
    // Clicks the radio whose object name is `mode` + "PlayersRadio" ("two" gives
    // "twoPlayersRadio"), 6 pixels in from the left at half height.
    void chooseMode(const QString& mode);
    // Rows of the table: "序号" cell and the four balances, as Unicode.
    QStringList row(int index) const;
    // Reads one status-bar part and converts it from GBK. In the tests, part 1 is the hand counter
    // and parts 3, 5, 7 and 9 count the wins of seats 1 to 4: after seat 1 wins once, counters()
    // gives {"1","1","0","0","0"}.
    QString part(int index) const { return fromGbk(readPart(*window_->counterStatusBar(), index)); }
    QStringList counters() const { return {part(1), part(3), part(5), part(7), part(9)}; }
    void addRows(const QStringList& numbers);
    QStringList rowNumbers() const;
    // A point in viewport coordinates 30 pixels in and 3 pixels below the top of `row`, so a press
    // lands inside that row and not on its border.
    QPoint rowPoint(int row) const;

    StartedWindow window_;
};

void CommandsTest::init() { QVERIFY(window_.start()); }

void CommandsTest::cleanup() { window_.reset(); }

// ModalScript answers the dialogs in the order they are expected while the click below runs. The
// prompt handler is first and the refusal handler second. `prompt` is captured by reference and
// lives until return.
Seen CommandsTest::winHand(int seat, const QString& hu, Seen* refusal) {
    Seen prompt;
    ModalScript dialogs;
    dialogs.expect([&prompt, hu](QWidget* dialog) {
        prompt.shown = true;
        prompt.title = dialog->windowTitle();
        prompt.text = dialog->findChild<QLabel*>("promptText")->text();
        auto* edit = dialog->findChild<QLineEdit*>("valueEdit");
        prompt.selected = edit->selectedText();
        // An empty `hu` cancels with Escape, so nothing is typed and the command must leave the
        // table alone.
        if (hu.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Escape);
            return;
        }
        // The prompt opens with its initial text selected, so typing replaces it. Typing "6" over
        // a selected "6" gives "6", not "66".
        QTest::keyClicks(edit, hu);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // The refusal box opens from inside the command, after the prompt.
    if (refusal != nullptr) {
        dialogs.expect([refusal](QWidget* box) {
            refusal->shown = true;
            refusal->title = box->windowTitle();
            refusal->text = box->findChild<QLabel*>("messageText")->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
    }
    // The prompt and any refusal box are answered by the script before this click returns, so
    // `prompt` is filled when it is returned.
    QTest::mouseClick(window_->seatWonButton(seat), Qt::LeftButton);
    return prompt;
}

void CommandsTest::chooseMode(const QString& mode) {
    auto* radio = window_->findChild<QRadioButton*>(mode + "PlayersRadio");
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

QStringList CommandsTest::row(int index) const {
    QStringList cells;
    // Six columns: the row number, the four seat balances and, in column 5, the summary text of
    // that hand.
    for (int c = 0; c < 6; ++c) cells << fromGbk(readCell(*window_->tallyList(), index, c));
    return cells;
}

void CommandsTest::addRows(const QStringList& numbers) {
    TallyList& list = *window_->tallyList();
    for (const QString& n : numbers) {
        // appendEmptyRow returns the index of the new row. Only column 0 is written, so the
        // balances stay empty.
        const int r = appendEmptyRow(list);
        writeCell(list, r, 0, toGbk(n));
    }
}

QStringList CommandsTest::rowNumbers() const {
    QStringList numbers;
    for (int r = 0; r < countRows(*window_->tallyList()); ++r)
        numbers << fromGbk(readCell(*window_->tallyList(), r, 0));
    return numbers;
}

QPoint CommandsTest::rowPoint(int row) const {
    return {30, window_->tallyList()->rowViewportPosition(row) + 3};
}

// Balances carry over from the row above. Seat 1 wins 1.5 and the other seats pay 0.5:
// {1.5,-0.5,-0.5,-0.5}. Then seat 3 takes 1.5 from each of the others: {0,-2,4,-2}. In two-player
// mode seat 2 takes 1 from seat 1: {-1,-1}, and seats 3 and 4 stay blank.
void CommandsTest::scriptedGame() {
    TallyList& list = *window_->tallyList();
    QLabel* summary = window_->summaryLabel();

    const Seen prompt = winHand(1, QString());  // typed over "6": nothing typed, cancelled
    QVERIFY(prompt.shown);
    QCOMPARE(prompt.title, u"请输入总胡数"_qs);
    QCOMPARE(prompt.text, u"请输入[甲方]总胡数..."_qs);
    QCOMPARE(prompt.selected, u"6"_qs);
    QCOMPARE(countRows(list), 0);

    winHand(1, u"6"_qs);
    QCOMPARE(summary->text(), u"甲方胡06胡,每人出:0.5元,共收:1.5元"_qs);
    QCOMPARE(row(0), (QStringList{"1", "1.5", "-0.5", "-0.5", "-0.5", summary->text()}));
    QCOMPARE(currentRow(list), 0);
    QCOMPARE(window_->focusWidget(), &list);  // the focus once the window is active again
    QCOMPARE(counters(), (QStringList{"1", "1", "0", "0", "0"}));

    winHand(3, u"13"_qs);
    QCOMPARE(summary->text(), u"丙方胡13胡,每人出:1.5元,共收:4.5元"_qs);
    QCOMPARE(row(1), (QStringList{"2", "0", "-2", "4", "-2", summary->text()}));
    QCOMPARE(counters(), (QStringList{"2", "1", "0", "1", "0"}));

    chooseMode("two");
    winHand(2, u"9"_qs);
    QCOMPARE(summary->text(), u"乙方胡09胡,每人出:1元,共收:1元"_qs);
    QCOMPARE(row(2), (QStringList{"3", "-1", "-1", "", "", summary->text()}));
    QCOMPARE(counters(), (QStringList{"3", "1", "1", "1", "0"}));

    Seen refusal;
    // A hu of 5 is refused. The box's text and title are checked, and the table and summary stay
    // as they were after the last hand.
    winHand(1, u"5"_qs, &refusal);
    QVERIFY(refusal.shown);
    QCOMPARE(refusal.text, u"老大好像你的胡数不够，不能胡牌！"_qs);
    QCOMPARE(refusal.title, u"信息："_qs);
    QCOMPARE(countRows(list), 3);
    QCOMPARE(summary->text(), u"乙方胡09胡,每人出:1元,共收:1元"_qs);

    // The reset row, then a hand that starts every balance from 0. With two
    // players the row number is the row count.
    {
        // The answer lives only in this block, so it handles just the recount confirmation, which
        // Return accepts.
        const ModalAnswer ok([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        QTest::mouseClick(window_->recountButton(), Qt::LeftButton);
    }
    QCOMPARE(row(3), (QStringList{"0", "0", "0", "0", "0", u"重新计数！"_qs}));
    // Recounting zeroes only the hand counter. The four win counts keep their values.
    QCOMPARE(counters(), (QStringList{"0", "1", "1", "1", "0"}));

    winHand(1, u"6"_qs);
    QCOMPARE(summary->text(), u"甲方胡06胡,每人出:0.5元,共收:0.5元"_qs);
    QCOMPARE(row(4), (QStringList{"5", "0.5", "-0.5", "", "", summary->text()}));
    QCOMPARE(counters(), (QStringList{"5", "2", "1", "1", "0"}));
    QCOMPARE(currentRow(list), 4);
}

void CommandsTest::newBalancesStartFromTheLastRow() {
    TallyList& list = *window_->tallyList();
    winHand(1, u"6"_qs);
    winHand(2, u"6"_qs);
    setCurrentRow(list, 0);  // another row selected: the last row still counts
    winHand(4, u"9"_qs);
    // Seat 1 wins 1.5, then seat 2 wins 1.5: {1,1,-1,-1}. Seat 4 wins 9 hu, 1 from each seat:
    // {0,0,-2,2}. This is read from row 1 even though row 0 is current.
    QCOMPARE(row(2).mid(0, 5), (QStringList{"3", "0", "0", "-2", "2"}));
    QCOMPARE(currentRow(list), 2);
    // The step box is read as it stands; a new unit price too.
    window_->unitPriceEdit()->setText(u"0.1"_qs);
    // At 0.1 each, seat 3 goes from -2 to -1.7 and collects 0.3. The total shows the rounding of
    // 0.1 in single precision, three times, as 0.3000000044703.
    winHand(3, u"6"_qs);
    QCOMPARE(row(3), (QStringList{"4", "-0.1", "-0.1", "-1.7", "1.9",
                                  u"丙方胡06胡,每人出:0.1元,共收:0.3000000044703元"_qs}));
}

// Each case plays one hand first. A cancelled prompt shows no refusal box; every refused hu does.
void CommandsTest::cancelAndRefusalChangeNothing_data() {
    QTest::addColumn<QString>("hu");
    QTest::addColumn<bool>("refused");
    QTest::newRow("cancel") << QString() << false;
    QTest::newRow("short of the threshold") << u"5"_qs << true;
    QTest::newRow("negative") << u"-7"_qs << true;
    QTest::newRow("wraps to negative") << u"4294967295"_qs << true;  // -1
}

void CommandsTest::cancelAndRefusalChangeNothing() {
    QFETCH(QString, hu);
    QFETCH(bool, refused);
    winHand(1, u"6"_qs);
    // Clears the selection so the test can also check that neither cancel nor refusal selects a
    // row.
    setCurrentRow(*window_->tallyList(), -1);
    const QStringList before = row(0);
    const QString summary = window_->summaryLabel()->text();
    const QStringList countersBefore = counters();

    Seen refusal;
    winHand(2, hu, &refusal);
    QCOMPARE(refusal.shown, refused);
    QCOMPARE(countRows(*window_->tallyList()), 1);
    QCOMPARE(row(0), before);
    QCOMPARE(window_->summaryLabel()->text(), summary);
    QCOMPARE(counters(), countersBefore);
    QCOMPARE(currentRow(*window_->tallyList()), -1);
}

void CommandsTest::counterThatIsNotANumber() {
    // Puts non-numeric text into seat 2's win count. After seat 2 wins, the part reads 1, as if it
    // had held 0.
    writePart(*window_->counterStatusBar(), 5, toGbk(u"多"_qs));
    winHand(2, u"6"_qs);
    QCOMPARE(part(5), u"1"_qs);
}

// OK appends the reset row only when the table has rows. Escape never appends one.
void CommandsTest::recount_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("appended");
    QTest::newRow("OK with rows") << 2 << int(Qt::Key_Return) << true;
    QTest::newRow("OK on an empty table") << 0 << int(Qt::Key_Return) << false;
    QTest::newRow("Escape") << 2 << int(Qt::Key_Escape) << false;
}

void CommandsTest::recount() {
    QFETCH(int, rows);
    QFETCH(int, key);
    QFETCH(bool, appended);
    // Plays `rows` hands of 9 hu with seats 1, 2, and so on, so the counters are not all zero
    // before the recount.
    for (int i = 0; i < rows; ++i) winHand(1 + i, u"9"_qs);
    const QString summary = window_->summaryLabel()->text();
    const QStringList before = counters();

    Seen question;
    const ModalAnswer answer([&](QWidget* box) {
        question.shown = true;
        question.title = box->windowTitle();
        question.text = box->findChild<QLabel*>("messageText")->text();
        // The data column holds an int, so it is cast back to a key here.
        QTest::keyClick(box, Qt::Key(key));
    });
    QTest::mouseClick(window_->recountButton(), Qt::LeftButton);
    QVERIFY(question.shown);
    QCOMPARE(question.title, u"温馨提示"_qs);
    QCOMPARE(question.text, u"您确定要重新记数吗！"_qs);

    TallyList& list = *window_->tallyList();
    // When nothing is appended, both the row count and the counters must match the values from
    // before the recount.
    QCOMPARE(countRows(list), rows + (appended ? 1 : 0));
    QCOMPARE(window_->summaryLabel()->text(), summary);
    if (!appended) {
        QCOMPARE(counters(), before);
        return;
    }
    QCOMPARE(row(rows), (QStringList{"0", "0", "0", "0", "0", u"重新计数！"_qs}));
    QCOMPARE(currentRow(list), rows);
    QCOMPARE(window_->focusWidget(), &list);  // the focus once the window is active again
    QStringList expected = before;
    expected[0] = "0";  // only the hand counter goes back to 0
    QCOMPARE(counters(), expected);
}

// After a deletion, the row at the same index is selected, or the one before when the last row
// went. With nothing selected, nothing is deleted.
void CommandsTest::deleteCurrent_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("selectedAfter");
    QTest::newRow("nothing selected") << 3 << -1 << QStringList{"1", "2", "3"} << -1;
    QTest::newRow("the only row") << 1 << 0 << QStringList{} << -1;
    QTest::newRow("the last row") << 3 << 2 << QStringList{"1", "2"} << 1;
    QTest::newRow("a middle row") << 3 << 1 << QStringList{"1", "3"} << 1;
    QTest::newRow("the first row") << 3 << 0 << QStringList{"2", "3"} << 0;
}

void CommandsTest::deleteCurrent() {
    QFETCH(int, rows);
    QFETCH(int, selected);
    QFETCH(QStringList, left);
    QFETCH(int, selectedAfter);
    QStringList numbers;
    // The rows are numbered "1" to `rows` in column 0, so rowNumbers() shows which row was
    // removed.
    for (int i = 1; i <= rows; ++i) numbers << QString::number(i);
    addRows(numbers);
    TallyList& list = *window_->tallyList();
    setCurrentRow(list, selected);
    // Moves the focus away from the table and puts 7 in the hand counter, to prove the command
    // changes neither.
    window_->stepEdit()->setFocus();
    writePart(*window_->counterStatusBar(), 1, "7");

    window_->onDeleteCurrent();
    QCOMPARE(rowNumbers(), left);
    QCOMPARE(currentRow(list), selectedAfter);
    QVERIFY(window_->stepEdit()->hasFocus());  // the focus stays where it was
    QCOMPARE(part(1), u"7"_qs);
}

void CommandsTest::deleteAll() {
    winHand(1, u"6"_qs);
    winHand(2, u"9"_qs);
    // The mode and threshold are set after the hands. They must survive deleteAll, which clears
    // only the rows, counters and summary.
    chooseMode("three");
    window_->thresholdEdit()->setText(u"8"_qs);
    window_->onDeleteAll();
    QCOMPARE(countRows(*window_->tallyList()), 0);
    QCOMPARE(counters(), (QStringList{"0", "0", "0", "0", "0"}));
    QVERIFY(window_->summaryLabel()->text().isEmpty());
    QVERIFY(window_->threePlayersRadio()->isChecked());
    QCOMPARE(window_->thresholdEdit()->text(), u"8"_qs);
    // On an empty table as well.
    writePart(*window_->counterStatusBar(), 3, "4");
    window_->onDeleteAll();
    QCOMPARE(counters(), (QStringList{"0", "0", "0", "0", "0"}));
}

void CommandsTest::rightPressThenDeleteCurrent() {
    addRows({"1", "2", "3"});
    TallyList& list = *window_->tallyList();
    setCurrentRow(list, 0);
    // The menu handler picks the item by object name and triggers it with Return.
    whenPopupOpens([](QMenu* menu) {
        menu->setActiveAction(menu->findChild<QAction*>("deleteCurrentItem"));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // Row 0 is current. The right press on row 1 selects row 1 before the queued delete runs, so
    // "2" is removed.
    QTest::mousePress(list.viewport(), Qt::RightButton, {}, rowPoint(1));
    QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, rowPoint(1));
    // The command is queued: it runs once the press has selected row 1.
    QTRY_COMPARE(rowNumbers(), (QStringList{"1", "3"}));
    QCOMPARE(currentRow(list), 1);
}

void CommandsTest::rightPressOnHeaderShowsNoMenu() {
    addRows({"1", "2"});
    bool shown = false;
    // Clearing `*waiting` afterwards stops the watcher from catching a menu opened later.
    const auto waiting = whenPopupOpens([&](QMenu*) { shown = true; });
    QTest::mousePress(window_->tallyList()->horizontalHeader()->viewport(), Qt::RightButton, {},
                      QPoint(30, 5));
    // Gives a menu time to open if the header press would open one.
    QTest::qWait(50);
    *waiting = false;
    QVERIFY(!shown);
    QCOMPARE(rowNumbers(), (QStringList{"1", "2"}));
}

void CommandsTest::rightPressThenEscape() {
    addRows({"1", "2", "3"});
    TallyList& list = *window_->tallyList();
    setCurrentRow(list, 0);
    bool shown = false;
    whenPopupOpens([&](QMenu* menu) {
        shown = true;
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    // A press alone opens the menu and also selects row 2. Escaping the menu keeps that selection
    // and deletes nothing.
    QTest::mousePress(list.viewport(), Qt::RightButton, {}, rowPoint(2));
    QTest::qWait(20);
    QVERIFY(shown);
    QCOMPARE(rowNumbers(), (QStringList{"1", "2", "3"}));
    QCOMPARE(currentRow(list), 2);
}

void CommandsTest::menuOpensBesideThePointer() {
    addRows({"1"});
    QPoint menuAt, pointer;
    whenPopupOpens([&](QMenu* menu) {
        menuAt = menu->pos();
        pointer = QCursor::pos();
        QStringList items;
        // Separators are written as "-", so the item order and the positions of the separators are
        // checked together.
        for (QAction* a : menu->actions()) items << (a->isSeparator() ? u"-"_qs : a->text());
        QCOMPARE(items, (QStringList{u"删除当前"_qs, "-", u"删除全部"_qs, "-", u"撤销(&Z)"_qs,
                                     u"重做(&Y)"_qs, "-", u"账本(&B)…"_qs, "-", u"退出"_qs}));
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    // The cursor is put at the press point, because the menu's position is compared with
    // QCursor::pos().
    QCursor::setPos(window_->tallyList()->viewport()->mapToGlobal(rowPoint(0)));
    QTest::mousePress(window_->tallyList()->viewport(), Qt::RightButton, {}, rowPoint(0));
    // The menu opens 3 pixels right of and below the pointer.
    QCOMPARE(menuAt, pointer + QPoint(3, 3));
}

void CommandsTest::exitItemEndsTheEventLoopWithZero() {
    addRows({"1"});
    whenPopupOpens([](QMenu* menu) {
        menu->setActiveAction(menu->findChild<QAction*>("exitItem"));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The press is queued so it runs inside the event loop started below. The exit item must end
    // that loop with 0.
    QTimer::singleShot(0, this, [this] {
        QTest::mousePress(window_->tallyList()->viewport(), Qt::RightButton, {}, rowPoint(0));
    });
    // If the item does not end the loop, it ends after 5 seconds with 1 and the comparison fails.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });  // not ended: fail
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(window_->isVisible());  // ended by the item, not by closing
}

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
