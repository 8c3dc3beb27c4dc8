// The main window: its controls and their initial state, the player mode,
// the keyboard rules, the settings boxes and the accessible names.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include "dialogs/fonts.hpp"
#include "main_window.hpp"
#include "modal_driver.hpp"
#include "started_window.hpp"
#include "table/counter_status_bar.hpp"
#include "table/table_ops.hpp"
#include "table/tally_list.hpp"
#include "text/gbk.hpp"
#include "typing.hpp"

using namespace suanpan;

namespace {

// Matches the clock title: a year of up to four digits with 年, a month with 月, a day with 日, then
// optionally the hour with 时, the minutes with 分 and the seconds with 秒, each later part allowed
// only after the one before it.
const QRegularExpression kClockTitle(
    QStringLiteral(u"^\\d{1,4}年\\d{1,2}月\\d{1,2}日(\\d{1,2}时(\\d{1,2}分(\\d{1,2}秒)?)?)?$"));

// The faces that may stand in for the Song face on a machine without it.
const QStringList kSongFaces = {
    QStringLiteral(u"宋体"), QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};

using testing::typeText;

}  // namespace

// Every test runs on a freshly started window: init fails the test if the window cannot start, and
// cleanup resets it, so no test sees another's rows, focus, mode or box contents.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void window();
    void songFaceIsInstalled();
    void initialState();
    void statusBarAcrossTheBottom();
    void tallyListColumns();
    void functionMenuItems();
    void clockTicks();

    void playerModes_data();
    void playerModes();
    void modeChangeKeepsTheTally();
    void modeByMouseAndSpace();
    void radioTakesClicksInItsWholePlace_data();
    void radioTakesClicksInItsWholePlace();

    void tabOrder_data();
    void tabOrder();
    void tabVisitsEveryControlInOrder();
    void radioArrows_data();
    void radioArrows();
    void escapeClosesFromEveryControl_data();
    void escapeClosesFromEveryControl();
    void escapeWithModifiersDoesNotClose();
    void enterDoesNothing_data();
    void enterDoesNothing();
    void focusComesBackAfterDeactivation();

    void typedCharacters_data();
    void typedCharacters();
    void inputMethodTextIsFiltered();
    void pasteIsNotFiltered();
    void longTextsKeptWhole_data();
    void longTextsKeptWhole();
    void stepNormalisedOnLeaving_data();
    void stepNormalisedOnLeaving();
    void stepUnchangedKeepsItsCaret();
    void wonButtonFindsStepNormalised();
    void otherBoxesUnchangedOnLeaving();

    void rightPressOverRowsOnly_data();
    void rightPressOverRowsOnly();
    void accessibleNames();
    void accessibleTable();
    void oneFacePerLine_data();
    void oneFacePerLine();
    void cutTextsShowWholeOnHover_data();
    void cutTextsShowWholeOnHover();

private:
    // Looks a control up by object name anywhere under the window and gives null when there is
    // none, which controls() checks before using it.
    QWidget* control(const QString& name) const;
    void clickMode(const QString& mode);

    testing::StartedWindow window_;
};

void MainWindowTest::init() { QVERIFY(window_.start()); }

void MainWindowTest::cleanup() { window_.reset(); }

QWidget* MainWindowTest::control(const QString& name) const {
    return window_->findChild<QWidget*>(name);
}

// Picks a player mode as a user would, with a left click at x 6 and half the height, near the left
// end of the radio rather than over its text; mode is two, three or four.
void MainWindowTest::clickMode(const QString& mode) {
    auto* radio = window_->findChild<QRadioButton*>(mode + "PlayersRadio");
    QVERIFY(radio);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

// One row per control, named by object name so a failure names the control; tab positions run from
// 0 for the list through 11 for the fourth won button.
void MainWindowTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");  // in the window's client area
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fontHeight");   // 0: the default GUI font
    QTest::addColumn<int>("tabPosition");  // -1: takes no focus
    // Adds a row named after the control, taking the name as Latin-1 and the text as UTF-16, the
    // forms they are written in below.
    const auto row = [](const char* name, const char* parent, QRect place, const char16_t* text,
                        int font, int tab) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << place
                            << QString::fromUtf16(text) << font << tab;
    };
    // The radios are listed out of tab order: positions 1, 2 and 3 follow the layout, with two and
    // three on the top line and four below two.
    row("fourPlayersRadio", "settingsGroup", {59, 67, 80, 16}, u"四人玩", 16, 3);
    row("twoPlayersRadio", "settingsGroup", {59, 43, 80, 16}, u"两人玩", 16, 1);
    row("threePlayersRadio", "settingsGroup", {155, 43, 80, 16}, u"三人玩", 16, 2);
    row("recountButton", "settingsGroup", {155, 65, 80, 20}, u"重新计数", 0, 4);
    row("thresholdLabel", "settingsGroup", {272, 51, 69, 24}, u"起胡数", 21, -1);
    row("thresholdEdit", "settingsGroup", {341, 51, 68, 24}, u"6", 21, 5);
    row("stepLabel", "settingsGroup", {415, 51, 55, 24}, u"胡,多", 21, -1);
    row("stepEdit", "settingsGroup", {475, 51, 68, 24}, u"3", 21, 6);
    row("priceLabel", "settingsGroup", {550, 51, 57, 24}, u"胡单价", 21, -1);
    row("unitPriceEdit", "settingsGroup", {611, 51, 68, 24}, u"0.5", 21, 7);
    // The group box is the only settings control whose parent is the client area; places of the
    // controls inside it are still measured from the window, so they already include the group's
    // 19, 17 origin.
    row("settingsGroup", "clientArea", {19, 17, 735, 80}, u"基本信息设置", 16, -1);
    // The summary label and the list start with no text and both ask for the 19 px Song face.
    row("summaryLabel", "clientArea", {344, 105, 410, 32}, u"", 19, -1);
    row("seatDWonButton", "clientArea", {259, 105, 80, 32}, u"丁方胡牌", 0, 11);
    row("seatCWonButton", "clientArea", {179, 105, 80, 32}, u"丙方胡牌", 0, 10);
    row("seatBWonButton", "clientArea", {99, 105, 80, 32}, u"乙方胡牌", 0, 9);
    row("seatAWonButton", "clientArea", {19, 105, 80, 32}, u"甲方胡牌", 0, 8);
    row("tallyList", "clientArea", {19, 145, 735, 288}, u"", 19, 0);
}

void MainWindowTest::controls() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(int, fontHeight);
    QFETCH(int, tabPosition);

    QWidget* w = control(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QVERIFY(w->isVisible());
    QVERIFY(w->isEnabled());

    // The position is mapped to the window itself; window() checks that there is no menu bar and
    // that the client area starts at the origin, so window and client-area coordinates coincide.
    QCOMPARE(w->mapTo(window_.get(), QPoint(0, 0)), place.topLeft());
    QCOMPARE(w->width(), place.width());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // An edit box grows to one line of its font between two 3-D edges.
        QCOMPARE(w->height(), qMax(place.height(), QFontMetrics(edit->font()).height() + 4));
    } else {
        QCOMPARE(w->height(), place.height());
    }

    if (auto* button = qobject_cast<QAbstractButton*>(w)) QCOMPARE(button->text(), text);
    if (auto* label = qobject_cast<QLabel*>(w)) QCOMPARE(label->text(), text);
    // Edit boxes must start with their default value and the caret at position 0, not at the end
    // where QLineEdit::setText leaves it.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->cursorPosition(), 0);
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) QCOMPARE(group->title(), text);

    // Controls with height 0 must keep exactly the font QApplication gives their class; the others
    // must ask for the Song face at that pixel size, normal weight and upright.
    if (fontHeight == 0) {
        QCOMPARE(w->font(), QApplication::font(w));
    } else {
        QCOMPARE(w->font().family(), songFace());
        QCOMPARE(w->font().pixelSize(), fontHeight);
        QCOMPARE(w->font().weight(), QFont::Normal);
        QVERIFY(!w->font().italic());
        // The face actually drawn is the Song face or one standing in for it.
        QVERIFY2(kSongFaces.contains(QFontInfo(w->font()).family()),
                 qPrintable(QFontInfo(w->font()).family()));
    }

    // Tab focus is tested as a flag, so StrongFocus counts as taking focus as well as TabFocus,
    // while ClickFocus or NoFocus do not.
    const bool takesFocus = tabPosition >= 0;
    QCOMPARE((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus, takesFocus);
}

// The face the texts are set in is 宋体 or one of its stand-ins, and
// installed: a font named by it is drawn in it, with nothing else found in
// its place.
void MainWindowTest::songFaceIsInstalled() {
    QVERIFY2(kSongFaces.contains(songFace()), qPrintable(songFace()));
    if (songFace() != QString::fromUtf16(u"宋体"))
        QCOMPARE(QFontInfo(QFont(songFace())).family(), songFace());
}

void MainWindowTest::window() {
    QCOMPARE(window_->objectName(), QStringLiteral("MainWindow"));
    // A frame drawn around the window makes the outer size fixed; without
    // one the client area keeps its own size.
    if (window_->frameGeometry().size() == window_->size()) {
        // Without a frame the window is 773 × 478; with one its outer size is 779 × 507, 6 pixels
        // wider and 29 taller for the frame.
        QCOMPARE(window_->size(), QSize(773, 478));
    } else {
        QCOMPARE(window_->frameGeometry().size(), QSize(779, 507));
    }
    // Equal minimum and maximum sizes make the window impossible to resize.
    QCOMPARE(window_->minimumSize(), window_->maximumSize());
    const Qt::WindowFlags flags = window_->windowFlags();
    // Only the close button and the system menu are offered; minimise, maximise and stay-on-top
    // must all be off.
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
    QVERIFY(!window_->windowIcon().isNull());
    QVERIFY(!window_->menuWidget());  // no menu bar
    // The client area runs from the top-left corner down to the status bar's top edge, leaving
    // nothing between them.
    QCOMPARE(window_->centralWidget()->geometry(),
             QRect(0, 0, window_->width(), window_->statusBar()->y()));

    // Centring is checked against the screen's size alone: the frame's corner must sit at half the
    // room left over in each direction, by integer division, so a 779-pixel frame on a
    // 1920-pixel-wide screen starts at x 570.
    window_->centreOnScreen();
    const QRect screen = window_->screen()->geometry();
    QCOMPARE(window_->frameGeometry().topLeft(),
             QPoint((screen.width() - window_->frameGeometry().width()) / 2,
                    (screen.height() - window_->frameGeometry().height()) / 2));
}

void MainWindowTest::initialState() {
    QVERIFY2(kClockTitle.match(window_->windowTitle()).hasMatch(),
             qPrintable(window_->windowTitle()));
    // The window starts in four-player mode, so all four won buttons must be enabled.
    QVERIFY(window_->fourPlayersRadio()->isChecked());
    QVERIFY(!window_->twoPlayersRadio()->isChecked());
    QVERIFY(!window_->threePlayersRadio()->isChecked());
    for (int seat = 1; seat <= 4; ++seat) QVERIFY(window_->seatWonButton(seat)->isEnabled());
    // The eleven parts alternate between labels and counts, starting with the total's label and
    // ending with the last 手, and every count starts at 0.
    const char16_t* const parts[11] = {u" 总数",     u"0", u"手 甲方胡", u"0", u"手 乙方胡", u"0",
                                       u"手 丙方胡", u"0", u"手 丁方胡", u"0", u"手"};
    for (int part = 0; part < 11; ++part) {
        // readPart's result is compared with GBK bytes, so each expected Unicode text goes through
        // toGbk first.
        QCOMPARE(readPart(*window_->counterStatusBar(), part), toGbk(QStringView(parts[part])));
    }
    QVERIFY(window_->summaryLabel()->text().isEmpty());
    // The list starts with no rows, and so with no current row, -1.
    QCOMPARE(countRows(*window_->tallyList()), 0);
    QCOMPARE(currentRow(*window_->tallyList()), -1);
    // The list holds the focus at start, in keeping with its tab position 0.
    QCOMPARE(QApplication::focusWidget(), window_->tallyList());
    QVERIFY(window_->clockTimer()->isActive());
    // The title clock ticks once a second.
    QCOMPARE(window_->clockTimer()->interval(), 1000);
}

void MainWindowTest::statusBarAcrossTheBottom() {
    CounterStatusBar* bar = window_->counterStatusBar();
    QCOMPARE(bar->geometry().left(), 0);
    // bottom() is the last pixel row, so height - 1 means the bar reaches the window's lower edge.
    QCOMPARE(bar->geometry().bottom(), window_->height() - 1);
    QCOMPARE(bar->width(), window_->width());
    // Tall enough for a line of its font, and below the table.
    QVERIFY(bar->partLabel(1)->contentsRect().height() >= QFontMetrics(bar->font()).height());
    QVERIFY(bar->y() >= window_->tallyList()->geometry().bottom());
    // No size grip is enabled or even created, as befits a window of fixed size.
    QVERIFY(!bar->isSizeGripEnabled());
    QVERIFY(!bar->findChild<QSizeGrip*>());

    // Each part starts at the previous part's value and must end one to three pixels short of its
    // own, since right() is left + width - 1: part 0 starts at 0 with right() between 62 and 64,
    // and part 1 starts at 65. The last part reaches the bar's full width.
    const int rightEdges[11] = {65, 110, 200, 245, 335, 380, 470, 515, 605, 650, bar->width()};
    int left = 0;
    for (int part = 0; part < 11; ++part) {
        QLabel* label = bar->partLabel(part);
        QCOMPARE(label->geometry().left(), left);
        QVERIFY(label->geometry().right() < rightEdges[part]);
        QVERIFY(label->geometry().right() >= rightEdges[part] - 3);
        // Every part is a sunken frame with a border of nonzero width.
        QCOMPARE(label->frameShadow(), QFrame::Sunken);
        QVERIFY(label->frameWidth() > 0);
        QVERIFY(label->isVisible());
        left = rightEdges[part];
    }
}

void MainWindowTest::tallyListColumns() {
    TallyList* list = window_->tallyList();
    // The six widths add up to 710 pixels, inside the list's 735-pixel width.
    const int widths[6] = {60, 70, 70, 70, 70, 370};
    const char16_t* headings[6] = {u"序号", u"甲方", u"乙方", u"丙方", u"丁方", u"备注"};
    const Qt::Alignment aligns[6] = {Qt::AlignLeft,    Qt::AlignHCenter, Qt::AlignHCenter,
                                     Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft};
    // A row is added because alignment is read from a cell's TextAlignmentRole, which needs a cell
    // to exist.
    const int row = appendEmptyRow(*list);
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(list->columnWidth(c), widths[c]);
        QCOMPARE(list->model()->headerData(c, Qt::Horizontal).toString(),
                 QString::fromUtf16(headings[c]));
        const auto align =
            Qt::Alignment(list->model()->index(row, c).data(Qt::TextAlignmentRole).toInt());
        // Only the horizontal bits are compared, leaving the vertical alignment free.
        QCOMPARE(align & Qt::AlignHorizontal_Mask, aligns[c]);
    }
    // Selection is by whole row, one at a time, and nothing can be edited in place, sorted by
    // heading clicks or reordered.
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(list->showGrid());
    QVERIFY(!list->isSortingEnabled());
    QVERIFY(!list->horizontalHeader()->sectionsClickable());
    QVERIFY(!list->horizontalHeader()->sectionsMovable());
    QVERIFY(list->horizontalHeader()->isVisible());
    // The vertical header is hidden, so row numbers show only in column 0.
    QVERIFY(!list->verticalHeader()->isVisible());
    // The heading row is as high as Qt's own header would make it in the
    // list's font.
    QHeaderView stock(Qt::Horizontal);
    // A free-standing header with the list's font and model gives the height Qt itself picks, so
    // the list's header fails if its height was set to anything else.
    stock.setFont(list->font());
    stock.setModel(list->model());
    QCOMPARE(list->horizontalHeader()->height(), stock.sizeHint().height());
    // A row's items must not be editable, on top of the list's edit triggers being off.
    QVERIFY(!(list->model()->index(row, 0).flags() & Qt::ItemIsEditable));
    // A double click starts no editing.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualRect(list->model()->index(row, 1)).center());
    // An in-place editor would appear as a QLineEdit child of the list; none may exist after the
    // double click.
    QVERIFY(!list->findChild<QLineEdit*>());
    // The selected row keeps its highlight when the list loses the focus.
    const QPalette p = list->palette();
    QCOMPARE(p.color(QPalette::Inactive, QPalette::Highlight),
             p.color(QPalette::Active, QPalette::Highlight));
}

void MainWindowTest::functionMenuItems() {
    QMenu* menu = window_->functionMenu();
    QCOMPARE(menu->objectName(), QStringLiteral("functionMenu"));
    QCOMPARE(menu->title(), QStringLiteral(u"功能"));
    QVERIFY(!menu->isVisible());
    const QList<QAction*> items = menu->actions();
    // The three items of the Parts keep their texts, order and separators;
    // undo and redo, then 账本, sit in groups of their own before 退出.
    const char* names[] = {"deleteCurrentItem", nullptr, "deleteAllItem", nullptr, "undoItem",
                           "redoItem",          nullptr, "bookItem",      nullptr, "exitItem"};
    const char16_t* texts[] = {u"删除当前", nullptr, u"删除全部",  nullptr, u"撤销(&Z)",
                               u"重做(&Y)", nullptr, u"账本(&B)…", nullptr, u"退出"};
    // The action count must match exactly, so an extra or missing item fails before the loop can
    // read past either array.
    QCOMPARE(items.size(), int(std::size(names)));
    for (int i = 0; i < items.size(); ++i) {
        QAction* item = items[i];
        if (!names[i]) {
            QVERIFY(item->isSeparator());
            continue;
        }
        QCOMPARE(item->objectName(), QString::fromLatin1(names[i]));
        QCOMPARE(item->text(), QString::fromUtf16(texts[i]));
        QVERIFY(!item->isChecked());
        // Compared by pointer, so the window's undoItem and redoItem accessors must return these
        // very actions.
        const bool undoOrRedo = item == window_->undoItem() || item == window_->redoItem();
        // Nothing to undo or redo yet.
        QCOMPARE(item->isEnabled(), !undoOrRedo);
        // Only the items beyond the first three have keys.
        const bool ofTheFirstThree = i == 0 || i == 2 || i == items.size() - 1;
        // The first three items are at indexes 0 and 2 and at the end, around the separators; they
        // alone have empty shortcuts, while undo, redo and the book item each carry one.
        QCOMPARE(item->shortcut().isEmpty(), ofTheFirstThree);
    }
}

void MainWindowTest::clockTicks() {
    // A title the pattern cannot match proves that any later match comes from the timer writing it
    // again.
    window_->setWindowTitle(QStringLiteral("stale"));
    // Two and a half seconds leave room for more than two ticks of the one-second timer.
    QTRY_VERIFY_WITH_TIMEOUT(kClockTitle.match(window_->windowTitle()).hasMatch(), 2500);
}

// Each row clicks the listed modes in order; only the last click decides which radio is checked
// and whether seats C and D may win.
void MainWindowTest::playerModes_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("seatC");
    QTest::addColumn<bool>("seatD");
    QTest::addColumn<QString>("selected");
    // Seat C's button is enabled in three- and four-player modes, seat D's only in four; seats A
    // and B stay enabled in every row.
    QTest::newRow("two") << QStringList{"two"} << false << false << "two";
    QTest::newRow("two, three") << QStringList{"two", "three"} << true << false << "three";
    QTest::newRow("two, three, four")
        << QStringList{"two", "three", "four"} << true << true << "four";
    QTest::newRow("three") << QStringList{"three"} << true << false << "three";
    QTest::newRow("three, two") << QStringList{"three", "two"} << false << false << "two";
    QTest::newRow("two, four") << QStringList{"two", "four"} << true << true << "four";
    // Clicking the radio that is already checked must leave its mode as it was.
    QTest::newRow("four again") << QStringList{"four"} << true << true << "four";
    QTest::newRow("two again") << QStringList{"two", "two"} << false << false << "two";
}

void MainWindowTest::playerModes() {
    QFETCH(QStringList, clicks);
    QFETCH(bool, seatC);
    QFETCH(bool, seatD);
    QFETCH(QString, selected);
    for (const QString& mode : clicks) clickMode(mode);
    QCOMPARE(window_->seatWonButton(1)->isEnabled(), true);
    QCOMPARE(window_->seatWonButton(2)->isEnabled(), true);
    QCOMPARE(window_->seatWonButton(3)->isEnabled(), seatC);
    QCOMPARE(window_->seatWonButton(4)->isEnabled(), seatD);
    // Exactly one radio is checked, the one the row names.
    for (const QString mode : {"two", "three", "four"}) {
        QCOMPARE(window_->findChild<QRadioButton*>(mode + "PlayersRadio")->isChecked(),
                 mode == selected);
    }
}

void MainWindowTest::modeChangeKeepsTheTally() {
    TallyList& list = *window_->tallyList();
    // Fills every kind of state a mode change might touch: a row with its number and a balance,
    // two status counters, the summary, a changed step and the current row.
    const int row = appendEmptyRow(list);
    writeCell(list, row, 0, "1");
    writeCell(list, row, 1, "1.5");
    writePart(*window_->counterStatusBar(), 1, "1");
    writePart(*window_->counterStatusBar(), 3, "1");
    window_->summaryLabel()->setText(QStringLiteral("summary"));
    window_->stepEdit()->setText(QStringLiteral("4"));
    setCurrentRow(list, row);

    // Four clicks run the mode change four times and end in two-player mode.
    for (const char* mode : {"two", "three", "four", "two"}) clickMode(QString::fromLatin1(mode));

    QCOMPARE(countRows(list), 1);
    QCOMPARE(readCell(list, 0, 0), std::string("1"));
    QCOMPARE(readCell(list, 0, 1), std::string("1.5"));
    QCOMPARE(currentRow(list), 0);
    QCOMPARE(readPart(*window_->counterStatusBar(), 1), std::string("1"));
    QCOMPARE(readPart(*window_->counterStatusBar(), 3), std::string("1"));
    QCOMPARE(window_->summaryLabel()->text(), QStringLiteral("summary"));
    QCOMPARE(window_->stepEdit()->text(), QStringLiteral("4"));
    // The threshold box was never touched and keeps its default 6.
    QCOMPARE(window_->thresholdEdit()->text(), QStringLiteral("6"));
}

void MainWindowTest::modeByMouseAndSpace() {
    QRadioButton* two = window_->twoPlayersRadio();
    // Space on the focused radio checks it as a click would, so the mode changes and seat C's
    // button is disabled.
    two->setFocus();
    QTest::keyClick(two, Qt::Key_Space);
    QVERIFY(two->isChecked());
    QVERIFY(!window_->seatWonButton(3)->isEnabled());
    // A handler does not raise clicked events when it changes a selection:
    // setting the selection from code runs no handler.
    window_->fourPlayersRadio()->setChecked(true);
    QVERIFY(!window_->seatWonButton(3)->isEnabled());
}

void MainWindowTest::radioTakesClicksInItsWholePlace_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("seatC");  // enabled after the click
    // Right of the text and in the corners of each 80 x 16 place.
    QTest::newRow("two, right end") << "two" << QPoint(79, 8) << false;
    QTest::newRow("two, bottom right") << "two" << QPoint(79, 15) << false;
    QTest::newRow("three, top right") << "three" << QPoint(78, 0) << true;
    QTest::newRow("three, top left") << "three" << QPoint(0, 0) << true;
}

void MainWindowTest::radioTakesClicksInItsWholePlace() {
    QFETCH(QString, mode);
    QFETCH(QPoint, at);
    QFETCH(bool, seatC);
    auto* radio = window_->findChild<QRadioButton*>(mode + "PlayersRadio");
    // The radio must fill its whole 80 × 16 place, so a click anywhere in it, even far right of
    // the text, reaches the radio.
    QCOMPARE(radio->size(), QSize(80, 16));
    QTest::mouseClick(radio, Qt::LeftButton, {}, at);
    QVERIFY(radio->isChecked());
    // Four, checked at start, loses its check, and seat D's button is off in both two and three
    // modes.
    QVERIFY(!window_->fourPlayersRadio()->isChecked());
    QCOMPARE(window_->seatWonButton(3)->isEnabled(), seatC);
    QVERIFY(!window_->seatWonButton(4)->isEnabled());
}

// Rows give the mode, the control holding the focus, the direction and where the focus must land;
// the fewer-player rows check that Tab passes over disabled won buttons.
void MainWindowTest::tabOrder_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("to");
    QTest::newRow("table to first radio") << "four"
                                          << "tallyList" << true << "twoPlayersRadio";
    QTest::newRow("last button wraps to the table") << "four"
                                                    << "seatDWonButton" << true << "tallyList";
    // The order wraps both ways between the list and the last enabled won button.
    QTest::newRow("back from the table wraps to the last button")
        << "four"
        << "tallyList" << false << "seatDWonButton";
    QTest::newRow("two players: past the disabled buttons")
        << "two"
        << "seatBWonButton" << true << "tallyList";
    QTest::newRow("two players: back from the table") << "two"
                                                      << "tallyList" << false << "seatBWonButton";
    QTest::newRow("three players: past the fourth button")
        << "three"
        << "seatCWonButton" << true << "tallyList";
    QTest::newRow("edit to edit") << "four"
                                  << "thresholdEdit" << true << "stepEdit";
    // Backwards from the first edit box the focus lands on the recount button, the stop before it.
    QTest::newRow("back from an edit box") << "four"
                                           << "thresholdEdit" << false << "recountButton";
    QTest::newRow("radio to radio") << "four"
                                    << "threePlayersRadio" << true << "fourPlayersRadio";
    QTest::newRow("last edit to first button") << "four"
                                               << "unitPriceEdit" << true << "seatAWonButton";
}

void MainWindowTest::tabOrder() {
    QFETCH(QString, mode);
    QFETCH(QString, from);
    QFETCH(bool, forward);
    QFETCH(QString, to);
    clickMode(mode);
    // The focus is set directly and then checked, so a control that refuses focus fails here
    // rather than in the key press.
    control(from)->setFocus();
    QCOMPARE(QApplication::focusWidget(), control(from));
    if (forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else {
        // Backtab is sent with Shift held, as the keyboard produces it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
}

void MainWindowTest::tabVisitsEveryControlInOrder() {
    const QStringList order = {"twoPlayersRadio", "threePlayersRadio", "fourPlayersRadio",
                               "recountButton",   "thresholdEdit",     "stepEdit",
                               "unitPriceEdit",   "seatAWonButton",    "seatBWonButton",
                               "seatCWonButton",  "seatDWonButton",    "tallyList"};
    // Twelve Tab presses from the list visit the eleven other controls and come back to the list,
    // proving the cycle has exactly these twelve stops in four-player mode.
    window_->tallyList()->setFocus();
    for (const QString& expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), expected);
    }
    // Tabbing through selects no radio button and runs no mode handler.
    QVERIFY(window_->fourPlayersRadio()->isChecked());
    QVERIFY(window_->seatWonButton(4)->isEnabled());
}

void MainWindowTest::radioArrows_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("seatC");
    QTest::addColumn<bool>("seatD");
    // Up and Left go to the previous radio, Right and Down to the next, wrapping between two and
    // four at the ends; the seat columns give the won buttons enabled in the mode reached.
    QTest::newRow("two, Up wraps to four") << "two" << int(Qt::Key_Up) << "four" << true << true;
    QTest::newRow("two, Left wraps to four")
        << "two" << int(Qt::Key_Left) << "four" << true << true;
    QTest::newRow("two, Right") << "two" << int(Qt::Key_Right) << "three" << true << false;
    QTest::newRow("two, Down") << "two" << int(Qt::Key_Down) << "three" << true << false;
    QTest::newRow("three, Up") << "three" << int(Qt::Key_Up) << "two" << false << false;
    QTest::newRow("four, Down wraps to two")
        << "four" << int(Qt::Key_Down) << "two" << false << false;
    QTest::newRow("four, Right wraps to two")
        << "four" << int(Qt::Key_Right) << "two" << false << false;
    QTest::newRow("four, Left") << "four" << int(Qt::Key_Left) << "three" << true << false;
}

void MainWindowTest::radioArrows() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    QFETCH(bool, seatC);
    QFETCH(bool, seatD);
    // The starting mode is chosen by a real click, so the window is in that mode before the arrow
    // key.
    clickMode(from);
    auto* start = window_->findChild<QRadioButton*>(from + "PlayersRadio");
    auto* target = window_->findChild<QRadioButton*>(to + "PlayersRadio");
    start->setFocus();
    // The spy is made after that click so it counts only what the arrow key causes.
    QSignalSpy clicked(target, &QRadioButton::clicked);
    QTest::keyClick(start, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), target);
    QVERIFY(target->isChecked());
    QVERIFY(!start->isChecked());
    // The arrow must emit exactly one clicked on the target, and the won buttons must follow the
    // new mode.
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(window_->seatWonButton(3)->isEnabled(), seatC);
    QCOMPARE(window_->seatWonButton(4)->isEnabled(), seatD);
}

void MainWindowTest::escapeClosesFromEveryControl_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"tallyList", "twoPlayersRadio", "threePlayersRadio", "fourPlayersRadio", "recountButton",
          "thresholdEdit", "stepEdit", "unitPriceEdit", "seatAWonButton", "seatBWonButton",
          "seatCWonButton", "seatDWonButton"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void MainWindowTest::escapeClosesFromEveryControl() {
    QFETCH(QString, name);
    // A row is added so that Escape is tried with something in the list.
    appendEmptyRow(*window_->tallyList());
    control(name)->setFocus();
    QTest::keyClick(control(name), Qt::Key_Escape);
    // Escape from any of the twelve controls must hide the window.
    QVERIFY(!window_->isVisible());
}

void MainWindowTest::escapeWithModifiersDoesNotClose() {
    // Shift, Ctrl or Alt held with Escape must each keep the window open; the step box receives
    // all three.
    for (Qt::KeyboardModifier mod : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        QTest::keyClick(window_->stepEdit(), Qt::Key_Escape, mod);
        QVERIFY(window_->isVisible());
    }
}

void MainWindowTest::enterDoesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::newRow("won button, Return") << "seatAWonButton" << int(Qt::Key_Return);
    QTest::newRow("won button, Enter") << "seatBWonButton" << int(Qt::Key_Enter);
    QTest::newRow("recount button") << "recountButton" << int(Qt::Key_Return);
    QTest::newRow("radio button") << "twoPlayersRadio" << int(Qt::Key_Return);
    QTest::newRow("edit box") << "thresholdEdit" << int(Qt::Key_Return);
    QTest::newRow("table") << "tallyList" << int(Qt::Key_Return);
}

void MainWindowTest::enterDoesNothing() {
    QFETCH(QString, name);
    QFETCH(int, key);
    QWidget* w = control(name);
    w->setFocus();
    // A spy on every button's clicked signal, made after the focus is set, so any button the key
    // presses is caught.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (auto* button : window_->findChildren<QAbstractButton*>()) {
        spies << std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked);
    }
    QTest::keyClick(w, Qt::Key(key));
    // The key must neither move the focus, close the window, change the mode nor alter the
    // threshold box.
    QCOMPARE(QApplication::focusWidget(), w);
    QVERIFY(window_->isVisible());
    for (const auto& spy : spies) QCOMPARE(spy->size(), 0);
    QVERIFY(!window_->twoPlayersRadio()->isChecked());
    QCOMPARE(window_->thresholdEdit()->text(), QStringLiteral("6"));
}

void MainWindowTest::focusComesBackAfterDeactivation() {
    window_->stepEdit()->setFocus();
    // A second top-level window that takes strong focus draws the activation away.
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Once the main window is active again, the step box must have the focus it had before.
    QCOMPARE(QApplication::focusWidget(), window_->stepEdit());
}

void MainWindowTest::typedCharacters_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The threshold and unit-price boxes take digits, minus and point in any order and number; the
    // step box also drops points; letters, blanks, plus signs, Chinese and full-width digits are
    // dropped everywhere.
    QTest::newRow("threshold: digits, minus, point") << "thresholdEdit"
                                                     << "1-2."
                                                     << "1-2.";
    QTest::newRow("unit price: digits, minus, point") << "unitPriceEdit"
                                                      << "-.5.-"
                                                      << "-.5.-";
    // The point in 1.2- is dropped and the digits on both sides of it are kept, giving 12-.
    QTest::newRow("step: no point") << "stepEdit"
                                    << "1.2-"
                                    << "12-";
    QTest::newRow("threshold: letters and blanks dropped") << "thresholdEdit"
                                                           << "a1 b+2e"
                                                           << "12";
    QTest::newRow("step: Chinese dropped") << "stepEdit" << QString::fromUtf16(u"甲4胡") << "4";
    QTest::newRow("unit price: full-width digits dropped")
        << "unitPriceEdit" << QString::fromUtf16(u"１0.5") << "0.5";
}

void MainWindowTest::typedCharacters() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    auto* edit = window_->findChild<QLineEdit*>(box);
    edit->setFocus();
    edit->clear();
    typeText(edit, typed);
    QCOMPARE(edit->text(), expected);
    // Backspace and the Delete key edit as usual.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Backspace removes the last kept character and Home then Delete removes the first: 12-
    // becomes 12 and then 2.
    QCOMPARE(edit->text(), expected.chopped(1));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), expected.chopped(1).mid(1));
}

void MainWindowTest::inputMethodTextIsFiltered() {
    QLineEdit* edit = window_->thresholdEdit();
    edit->setFocus();
    edit->clear();
    // A committed input-method string goes through the same filter: of 胡1.甲5, only 1.5 is left in
    // the threshold box.
    QInputMethodEvent event;
    event.setCommitString(QString::fromUtf16(u"胡1.甲5"));
    QApplication::sendEvent(edit, &event);
    QCOMPARE(edit->text(), QStringLiteral("1.5"));
}

void MainWindowTest::pasteIsNotFiltered() {
    QLineEdit* edit = window_->unitPriceEdit();
    edit->setFocus();
    // The whole text is selected so the paste replaces it, and the pasted letter, Chinese
    // character and blank are all kept.
    edit->selectAll();
    QApplication::clipboard()->setText(QString::fromUtf16(u"x甲 9"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString::fromUtf16(u"x甲 9"));
}

void MainWindowTest::longTextsKeptWhole_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("threshold") << "thresholdEdit";
    QTest::newRow("step") << "stepEdit";
    QTest::newRow("unit price") << "unitPriceEdit";
}

void MainWindowTest::longTextsKeptWhole() {
    // Read as a number, 40,000 blanks and then 7 is 7: nothing may be cut off.
    QFETCH(QString, box);
    auto* edit = window_->findChild<QLineEdit*>(box);
    // A text of 40,001 characters, beyond QLineEdit's default maximum length of 32767, must be
    // kept in full.
    const QString set = QString(40000, u' ') + u'7';
    edit->setText(set);
    QCOMPARE(edit->text().size(), set.size());
    QCOMPARE(edit->text(), set);

    // 1,048,577 characters: 1,048,576 zeros and a 5.
    const QString pasted = QString(1 << 20, u'0') + u'5';
    edit->setFocus();
    edit->selectAll();
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text().size(), pasted.size());
    // Pasted once more in the middle: twice as long, still whole.
    edit->setCursorPosition(3);
    // Setting the caret at 3 ends the earlier selection, so this paste inserts rather than
    // replaces and doubles the length.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text().size(), 2 * pasted.size());
    // The inserted copy must sit whole from position 3 on.
    QCOMPARE(edit->text().mid(3, pasted.size()), pasted);
}

void MainWindowTest::stepNormalisedOnLeaving_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");  // -1: the caret at the end, nothing selected
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    // Leaving the step box rewrites it as a plain integer: leading zeros, blanks, a plus sign and
    // trailing junk go, zero and a lone minus leave it empty, and the caret ends after the new
    // text.
    QTest::newRow("007") << "007" << -1 << "7" << 1;
    QTest::newRow("0") << "0" << -1 << "" << 0;
    QTest::newRow("lone minus") << "-" << -1 << "" << 0;
    // Values beyond 32 bits are clamped: 2147483648 becomes 2147483647 and -2147483649 becomes
    // -2147483648.
    QTest::newRow("above the 32-bit range") << "2147483648" << -1 << "2147483647" << 10;
    QTest::newRow("below the 32-bit range") << "-2147483649" << -1 << "-2147483648" << 11;
    QTest::newRow("pasted 12abc") << "12abc" << -1 << "12" << 2;
    QTest::newRow("blanks and plus") << " \t+42" << -1 << "42" << 2;
    // Longer values wrap in 64 bits before clamping: 18446744073709551617 is 2 to the 64th plus 1
    // and gives 1, while 9223372036854775808, 2 to the 63rd, wraps negative and is clamped to
    // -2147483648.
    QTest::newRow("wraps past 64 bits") << "18446744073709551617" << -1 << "1" << 1;
    QTest::newRow("wraps negative past 63 bits")
        << "9223372036854775808" << -1 << "-2147483648" << 11;
    QTest::newRow("minus zero") << "-000" << -1 << "" << 0;
    // With a selection the caret goes to its start while that is inside the new text: from 1 in
    // 0012 the result is 12 with the caret at 1, but a start of 4 in 00012 lies past the new end
    // of 12, so the caret goes to 2.
    QTest::newRow("caret at the selection start") << "0012" << 1 << "12" << 1;
    QTest::newRow("selection start past the new end") << "00012" << 4 << "12" << 2;
}

void MainWindowTest::stepNormalisedOnLeaving() {
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    QLineEdit* edit = window_->stepEdit();
    edit->setFocus();
    edit->setText(text);
    // A one-character selection from the given start, made before Tab leaves the box.
    if (selectionStart >= 0) edit->setSelection(selectionStart, 1);
    QTest::keyClick(edit, Qt::Key_Tab);
    // Tab must still reach the next box, so rewriting the step neither holds nor moves the focus.
    QCOMPARE(QApplication::focusWidget(), window_->unitPriceEdit());
    QCOMPARE(edit->text(), expected);
    QCOMPARE(edit->cursorPosition(), caret);
}

void MainWindowTest::stepUnchangedKeepsItsCaret() {
    QLineEdit* edit = window_->stepEdit();
    edit->setFocus();
    edit->clear();
    // With 35 already plain, leaving the box must keep the text, the caret at 1 and the box's undo
    // history as they were.
    typeText(edit, QStringLiteral("35"));
    edit->setCursorPosition(1);
    QVERIFY(edit->isUndoAvailable());
    window_->thresholdEdit()->setFocus();
    QCOMPARE(edit->text(), QStringLiteral("35"));
    QCOMPARE(edit->cursorPosition(), 1);
    // Not rewritten: what was typed can still be undone.
    QVERIFY(edit->isUndoAvailable());
}

void MainWindowTest::wonButtonFindsStepNormalised() {
    QLineEdit* edit = window_->stepEdit();
    edit->setFocus();
    edit->clear();
    typeText(edit, QStringLiteral("007"));
    // What the step box holds while the command asks for the hu.
    QString seen;
    // The answer runs while the prompt is open, records the step box at that moment and dismisses
    // the prompt with Escape.
    const testing::ModalAnswer answer([&](QWidget* prompt) {
        seen = edit->text();
        QTest::keyClick(prompt, Qt::Key_Escape);
    });
    // A real mouse click is used rather than calling the command, so the press happens as a user's
    // would.
    QTest::mouseClick(window_->seatWonButton(1), Qt::LeftButton);
    QCOMPARE(seen, QStringLiteral("7"));
}

void MainWindowTest::otherBoxesUnchangedOnLeaving() {
    for (QLineEdit* edit : {window_->thresholdEdit(), window_->unitPriceEdit()}) {
        edit->setFocus();
        edit->clear();
        // The same text of zeros, a minus, a point and a zero is kept as typed in both boxes when
        // the focus leaves; only the step box is rewritten.
        typeText(edit, QStringLiteral("007-.0"));
        window_->tallyList()->setFocus();
        QCOMPARE(edit->text(), QStringLiteral("007-.0"));
    }
}

void MainWindowTest::rightPressOverRowsOnly_data() {
    QTest::addColumn<bool>("onHeader");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("keyMask");
    // Each row gives the modifiers held and the key mask rightPressed must report as its third
    // argument.
    QTest::newRow("rows area") << false << int(Qt::NoModifier) << 0;
    QTest::newRow("with Ctrl and Alt") << false << int(Qt::ControlModifier | Qt::AltModifier) << 5;
    QTest::newRow("with Shift") << false << int(Qt::ShiftModifier) << 2;
    QTest::newRow("header") << true << int(Qt::NoModifier) << 0;
}

void MainWindowTest::rightPressOverRowsOnly() {
    QFETCH(bool, onHeader);
    QFETCH(int, modifiers);
    QFETCH(int, keyMask);
    TallyList* list = window_->tallyList();
    // Three rows with the first current, so a press that selects row 2 shows as a change.
    for (int i = 0; i < 3; ++i) appendEmptyRow(*list);
    setCurrentRow(*list, 0);
    QSignalSpy pressed(list, &TallyList::rightPressed);
    bool menuShown = false;
    // The popup handler records that a menu opened and closes it with Escape so the test goes on.
    const auto waiting = testing::whenPopupOpens([&](QMenu* menu) {
        menuShown = true;
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    // x 30 is inside the first column, and 3 pixels below row 2's top is inside that row.
    const QPoint at(30, list->rowViewportPosition(2) + 3);
    QWidget* target = onHeader ? static_cast<QWidget*>(list->horizontalHeader()) : list->viewport();
    QTest::mousePress(target, Qt::RightButton, Qt::KeyboardModifiers(modifiers),
                      onHeader ? QPoint(30, 5) : at);
    // A press on the header must emit nothing and open no menu; events are processed first so a
    // menu shown a little later would still be seen.
    if (onHeader) {
        QCOMPARE(pressed.size(), 0);
        QCoreApplication::processEvents();
        QVERIFY(!menuShown);
        *waiting = false;
        return;
    }
    QCOMPARE(pressed.size(), 1);
    QVERIFY(menuShown);
    // In the list's client coordinates, which include the header.
    const QPoint client =
        list->viewport()->mapTo(list, at) - QPoint(list->frameWidth(), list->frameWidth());
    // Mapping the viewport point into the list and taking off the frame width gives coordinates
    // from inside the border; the press is over row 2, so its y must lie below the header.
    QCOMPARE(pressed[0][0].toInt(), client.x());
    QCOMPARE(pressed[0][1].toInt(), client.y());
    QVERIFY(pressed[0][1].toInt() > list->horizontalHeader()->height());
    QCOMPARE(pressed[0][2].toInt(), keyMask);
    // The list then handles the press itself: the row under it is selected.
    QCOMPARE(currentRow(*list), 2);
}

void MainWindowTest::accessibleNames() {
    // Gives the accessible name, or an empty string when there is no interface, so a missing
    // interface fails as a wrong name.
    const auto name = [](QWidget* w) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        return iface ? iface->text(QAccessible::Name) : QString();
    };
    for (int seat = 1; seat <= 4; ++seat) {
        // Each won button's accessible name is its own text.
        QCOMPARE(name(window_->seatWonButton(seat)), window_->seatWonButton(seat)->text());
    }
    QCOMPARE(name(window_->recountButton()), QString::fromUtf16(u"重新计数"));
    QCOMPARE(name(window_->twoPlayersRadio()), QString::fromUtf16(u"两人玩"));
    // The edit boxes have no text of their own to be named by, so each must carry the text of the
    // label before it.
    QCOMPARE(name(window_->thresholdEdit()), QString::fromUtf16(u"起胡数"));
    QCOMPARE(name(window_->stepEdit()), QString::fromUtf16(u"胡,多"));
    QCOMPARE(name(window_->unitPriceEdit()), QString::fromUtf16(u"胡单价"));
    QCOMPARE(name(control("settingsGroup")), QString::fromUtf16(u"基本信息设置"));

    // The status bar's eleven parts, in order, each a text of its own.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window_->counterStatusBar());
    // The status bar must report the status-bar role, with one static-text child per part named by
    // the part's current text.
    QCOMPARE(bar->role(), QAccessible::StatusBar);
    QStringList parts;
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface* part = bar->child(i);
        QCOMPARE(part->role(), QAccessible::StaticText);
        parts << part->text(QAccessible::Name);
    }
    QCOMPARE(parts,
             (QStringList{QString::fromUtf16(u" 总数"), "0", QString::fromUtf16(u"手 甲方胡"), "0",
                          QString::fromUtf16(u"手 乙方胡"), "0", QString::fromUtf16(u"手 丙方胡"),
                          "0", QString::fromUtf16(u"手 丁方胡"), "0", QString::fromUtf16(u"手")}));
}

void MainWindowTest::accessibleTable() {
    TallyList& list = *window_->tallyList();
    for (int r = 0; r < 3; ++r) {
        appendEmptyRow(list);
        // Rows numbered 1 to 3 in column 0; row 1's remark is written as GBK bytes and must come
        // back through accessibility as Unicode.
        writeCell(list, r, 0, std::to_string(r + 1));
    }
    writeCell(list, 1, 5, toGbk(QString::fromUtf16(u"重新计数！")));
    setCurrentRow(list, 1);

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list);
    // The list must expose a table interface whose column descriptions are the headings and whose
    // only selected row is the current one.
    QAccessibleTableInterface* table = iface->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->columnCount(), 6);
    QCOMPARE(table->columnDescription(1), QString::fromUtf16(u"甲方"));
    QCOMPARE(table->columnDescription(5), QString::fromUtf16(u"备注"));
    QCOMPARE(table->cellAt(1, 5)->text(QAccessible::Name), QString::fromUtf16(u"重新计数！"));
    QCOMPARE(table->cellAt(2, 0)->text(QAccessible::Name), QStringLiteral("3"));
    QCOMPARE(table->selectedRows(), QList<int>{1});
}

void MainWindowTest::oneFacePerLine_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("summary label") << "summaryLabel";
    QTest::newRow("table") << "tallyList";
}

// A line of Chinese text with figures in it is drawn in one face: the
// digits inside the Chinese ("06") in the same as those after a colon.
void MainWindowTest::oneFacePerLine() {
    QFETCH(QString, name);
    // The control's own font is used, so the check covers the face the label or the list actually
    // asks for.
    const QFont font = control(name)->font();
    QTextLayout layout(QString::fromUtf16(u"甲方胡06胡,每人出:0.1元,共收:0.30000000447元"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    // Glyph runs split wherever the face changes, so a single family means the Chinese, digits and
    // punctuation all come from the face QFontInfo reports.
    for (const QGlyphRun& run : layout.glyphRuns()) faces << run.rawFont().familyName();
    QCOMPARE(faces, QStringList{QFontInfo(font).family()});
}

void MainWindowTest::cutTextsShowWholeOnHover_data() {
    QTest::addColumn<int>("column");  // -1: the summary label
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tip");
    // The long summary must be cut in the summary label and in the remark column and the short one
    // fit; in the balance column 3.22123e+009 must be cut and -0.5 fit.
    const QString longSummary = QString::fromUtf16(u"丙方胡13胡,每人出:0.1元,共收:0.30000000447元");
    const QString shortSummary = QString::fromUtf16(u"甲方胡06胡,每人出:0.5元,共收:1.5元");
    QTest::newRow("summary cut") << -1 << longSummary << true;
    QTest::newRow("summary that fits") << -1 << shortSummary << false;
    QTest::newRow("balance cut") << 2 << "3.22123e+009" << true;
    QTest::newRow("balance that fits") << 2 << "-0.5" << false;
    QTest::newRow("remark cut") << 5 << longSummary << true;
    QTest::newRow("remark that fits") << 5 << shortSummary << false;
}

// A text that its fixed width cuts shows whole in a tooltip over it, and
// is always whole to a screen reader; one that fits shows no tooltip.
void MainWindowTest::cutTextsShowWholeOnHover() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, tip);
    TallyList& list = *window_->tallyList();
    QWidget* hovered = nullptr;
    QPoint at;
    QAccessibleInterface* reader = nullptr;
    // Column -1 puts the text in the summary label; otherwise a new row gets it in the given
    // column, and the cell's centre in the viewport is hovered.
    if (column < 0) {
        window_->summaryLabel()->setText(text);
        hovered = window_->summaryLabel();
        at = hovered->rect().center();
        reader = QAccessible::queryAccessibleInterface(hovered);
    } else {
        const int row = appendEmptyRow(list);
        writeCell(list, row, column, toGbk(text));
        hovered = list.viewport();
        at = list.visualRect(list.model()->index(row, column)).center();
        reader =
            QAccessible::queryAccessibleInterface(&list)->tableInterface()->cellAt(row, column);
    }
    // The accessible name must be the whole text, whether the screen cuts it or not.
    QCOMPARE(reader->text(QAccessible::Name), text);

    // A tip left over from an earlier row is hidden first, waiting until it is really gone, so a
    // stale tip cannot pass for a new one.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    // A tooltip request is sent straight to the hovered widget at the centre point, in local and
    // global coordinates.
    QHelpEvent help(QEvent::ToolTip, at, hovered->mapToGlobal(at));
    QCoreApplication::sendEvent(hovered, &help);
    // Events are processed once so that a tip shown by the handler is visible before the check.
    QCoreApplication::processEvents();
    QCOMPARE(QToolTip::isVisible(), tip);
    if (tip) QCOMPARE(QToolTip::text(), text);
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
