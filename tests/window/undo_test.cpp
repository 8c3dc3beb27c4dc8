// Undo and redo in the window: each ledger command, undone, then redone,
// against snapshots of everything the window shows; the keys, the pop-up
// menu's items and what they read; an edit box keeping the keys for itself.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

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
using testing::winHand;

namespace {

// Everything the window shows.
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

// Undo and redo as the user gives them.
enum class Way { Keys, OtherKeys, Menu };

void press(MainWindow& w, bool undo, Way way) {
    QApplication::setActiveWindow(&w);
    focusTable(*w.tallyList());
    switch (way) {
        case Way::Keys:
            QTest::keyClick(w.tallyList(), undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
            break;
        case Way::OtherKeys:
            // Redo's other keys; undo has one pair only.
            QTest::keyClick(w.tallyList(), Qt::Key_Z,
                            undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case Way::Menu: {
            // A right-press on the selected row (which it keeps selected), or
            // below the rows when none is selected.
            TallyList& list = *w.tallyList();
            const int row = currentRow(list);
            const QPoint at = row >= 0 ? list.visualRect(list.model()->index(row, 2)).center()
                                       : QPoint(20, list.viewport()->height() - 4);
            whenPopupOpens([undo](QMenu* menu) {
                menu->setActiveAction(menu->findChild<QAction*>(undo ? "undoItem" : "redoItem"));
                QTest::keyClick(menu, Qt::Key_Return);
            });
            QTest::mousePress(list.viewport(), Qt::RightButton, {}, at);
            QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, at);
            break;
        }
    }
    QCoreApplication::processEvents();  // the command runs from the queue
}

using Command = std::function<void(MainWindow&)>;

}  // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Way)

namespace QTest {
template <>
char* toString(const Shown& s) {
    QStringList rows;
    for (const QStringList& r : s.rows) rows << r.join(u'|');
    return qstrdup(qPrintable(
        QStringLiteral("rows [%1], selected %2, summary \"%3\", parts [%4], "
                       "settings [%5], items \"%6\" \"%7\"")
            .arg(rows.join(u"; "_qs))
            .arg(s.selected)
            .arg(s.summary, s.parts.join(u'|'), s.settings.join(u'|'), s.undoItem, s.redoItem)));
}
}  // namespace QTest

class UndoTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandUndoneThenRedone_data();
    void commandUndoneThenRedone();
    void undoReachesTheFirstCommand();
    void editBoxKeepsTheKeys();

private:
    StartedWindow window_;
};

void UndoTest::init() {
    QVERIFY(window_.start());
    // 甲方, 乙方 and 丙方 win a hand each; then the settings and the mode
    // change, which undo does not touch.
    for (int seat = 1; seat <= 3; ++seat) winHand(*window_, seat, QStringLiteral("9"));
    window_->unitPriceEdit()->setText(QStringLiteral("1"));
    QTest::mouseClick(window_->threePlayersRadio(), Qt::LeftButton, {}, QPoint(6, 8));
}

void UndoTest::cleanup() { window_.reset(); }

void UndoTest::commandUndoneThenRedone_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Way>("way");
    const Command recount = [](MainWindow& w) {
        const ModalAnswer ok([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        QTest::mouseClick(w.recountButton(), Qt::LeftButton);
    };
    const Command deleteThroughTheMenu = [](MainWindow& w) {
        TallyList& list = *w.tallyList();
        whenPopupOpens([](QMenu* menu) {
            menu->setActiveAction(menu->findChild<QAction*>("deleteCurrentItem"));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        const QPoint at = list.visualRect(list.model()->index(2, 2)).center();
        QTest::mousePress(list.viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, at);
        QCoreApplication::processEvents();
    };
    QTest::newRow("a hand, by the keys")
        << Command([](MainWindow& w) { winHand(w, 2, QStringLiteral("12")); }) << 0
        << u"乙方胡牌"_qs << Way::Keys;
    QTest::newRow("a hand, by the menu")
        << Command([](MainWindow& w) { winHand(w, 3, QStringLiteral("6")); }) << -1
        << u"丙方胡牌"_qs << Way::Menu;
    QTest::newRow("重新计数") << recount << 1 << u"重新计数"_qs << Way::OtherKeys;
    // The press selects the row it is on before the command runs: on a row
    // selected already, so that the window before the command is the one
    // taken as `before`.
    QTest::newRow("删除当前 of the last row, through the menu")
        << deleteThroughTheMenu << 2 << u"删除当前"_qs << Way::Menu;
    QTest::newRow("删除当前 of a middle row")
        << Command([](MainWindow& w) { w.onDeleteCurrent(); }) << 1 << u"删除当前"_qs << Way::Keys;
    QTest::newRow("删除全部") << Command([](MainWindow& w) { w.onDeleteAll(); }) << 1
                              << u"删除全部"_qs << Way::OtherKeys;
}

void UndoTest::commandUndoneThenRedone() {
    QFETCH(Command, command);
    QFETCH(int, selectedBefore);
    QFETCH(QString, name);
    QFETCH(Way, way);
    MainWindow& w = *window_;
    setCurrentRow(*w.tallyList(), selectedBefore);
    // Nothing after the three hands to redo.
    QCOMPARE(w.redoItem()->text(), u"重做(&Y)"_qs);
    const Shown before = shown(w);
    command(w);
    const Shown after = shown(w);
    QVERIFY(after != before);
    QCOMPARE(after.undoItem, QStringLiteral(u"撤销 %1(&Z)").arg(name));
    QCOMPARE(after.redoItem, u"重做(&Y) (disabled)"_qs);

    // No question is asked.
    ModalScript dialogs;
    press(w, true, way);
    Shown undone = shown(w);
    QCOMPARE(undone.redoItem, QStringLiteral(u"重做 %1(&Y)").arg(name));
    undone.undoItem = before.undoItem;
    undone.redoItem = before.redoItem;
    QCOMPARE(undone, before);

    press(w, false, way);
    QCOMPARE(shown(w), after);
    QVERIFY(dialogs.asked().isEmpty());
}

void UndoTest::undoReachesTheFirstCommand() {
    MainWindow& w = *window_;
    for (int i = 0; i < 3; ++i) press(w, true, Way::Keys);
    QCOMPARE(countRows(*w.tallyList()), 0);
    QCOMPARE(w.summaryLabel()->text(), QString());
    QCOMPARE(fromGbk(readPart(*w.counterStatusBar(), 1)), u"0"_qs);
    QCOMPARE(fromGbk(readPart(*w.counterStatusBar(), 3)), u"0"_qs);
    QCOMPARE(w.undoItem()->text(), u"撤销(&Z)"_qs);
    QVERIFY(!w.undoItem()->isEnabled());
    QCOMPARE(w.redoItem()->text(), u"重做 甲方胡牌(&Y)"_qs);
    // The settings and the mode stay as they were changed.
    QCOMPARE(w.unitPriceEdit()->text(), u"1"_qs);
    QVERIFY(w.threePlayersRadio()->isChecked());
    QVERIFY(!w.seatWonButton(4)->isEnabled());
    press(w, true, Way::Keys);  // nothing left: nothing happens
    QCOMPARE(countRows(*w.tallyList()), 0);
    for (int i = 0; i < 3; ++i) press(w, false, Way::OtherKeys);
    QCOMPARE(countRows(*w.tallyList()), 3);
    QCOMPARE(fromGbk(readCell(*w.tallyList(), 2, 5)), u"丙方胡09胡,每人出:1元,共收:3元"_qs);
}

void UndoTest::editBoxKeepsTheKeys() {
    // In an edit box Ctrl+Z undoes the box's own typing, not a command.
    MainWindow& w = *window_;
    QApplication::setActiveWindow(&w);
    QLineEdit* edit = w.thresholdEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12"));
    QCOMPARE(edit->text(), u"12"_qs);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(edit->text(), u"6"_qs);
    QCOMPARE(countRows(*w.tallyList()), 3);
    QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    QCOMPARE(countRows(*w.tallyList()), 3);
    QCOMPARE(w.redoItem()->text(), u"重做(&Y)"_qs);
    // Out of the box the same key undoes the last hand.
    press(w, true, Way::Keys);
    QCOMPARE(countRows(*w.tallyList()), 2);
}

QTEST_MAIN(UndoTest)
#include "undo_test.moc"
