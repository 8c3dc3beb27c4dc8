#include "main_window.hpp"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "dialogs/fonts.hpp"
#include "table/counter_status_bar.hpp"
#include "table/cut_text_tip.hpp"
#include "table/table_ops.hpp"
#include "table/tally_list.hpp"
#include "tally/date_time.hpp"
#include "text/gbk.hpp"
#include "text/typed_input.hpp"

namespace suanpan {

namespace {

// Twice the height of a sunken 3-D edge, the least room an edit box keeps
// around one line of text.
constexpr int kEditEdges = 2 * 2;

template <typename W>
W* makeControl(QWidget* parent, const char* name, QRect place) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(place);
    return w;
}

// A radio button that takes a click anywhere in its place, not only on its
// mark and text.
class PlayerModeRadio final : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The account line. A text longer than its fixed width is cut at its right
// edge; the pointer over it shows the text whole.
class SummaryLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return QLabel::event(event);
        showCutTextTip(*this, *static_cast<QHelpEvent*>(event), text(), textRoom(), rect());
        return true;
    }

private:
    // The width the text is drawn in: inside the frame and the margins, and
    // right of the indent, which a framed label without one of its own
    // makes half an "x" wide.
    int textRoom() const {
        int shift = indent();
        if (shift < 0) shift = frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 : 0;
        return contentsRect().width() - 2 * margin() - shift;
    }
};

}  // namespace

QIcon programIcon() {
    // Read with the format named, the file's type is not looked up in the
    // MIME database nor guessed by trying each image reader.
    QIcon icon;
    QImageReader reader(QStringLiteral(":/DEFAULT_ICON"), QByteArrayLiteral("ico"));
    for (bool more = true; more; more = reader.jumpToNextImage()) {
        QImage image;
        if (reader.read(&image)) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QString normalisedStepText(QStringView text) {
    const auto clamped =
        std::clamp<std::int64_t>(readTypedInteger(text), std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
    return clamped == 0 ? QString() : QString::number(clamped);
}

QString undoItemText(const QString& command) {
    return command.isEmpty() ? QStringLiteral(u"撤销(&Z)")
                             : QStringLiteral(u"撤销 %1(&Z)").arg(command);
}

QString redoItemText(const QString& command) {
    return command.isEmpty() ? QStringLiteral(u"重做(&Y)")
                             : QStringLiteral(u"重做 %1(&Y)").arg(command);
}

MainWindow::MainWindow()
    : evening_(std::make_unique<Evening>()), history_(std::make_unique<History>(*evening_)) {
    setObjectName(QStringLiteral("MainWindow"));
    // A fixed frame: on Windows a dialog's frame, not a sizing one (the
    // fixed size alone leaves the sizing frame, and its wider borders).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral(u"桌边算盘"));
    setWindowIcon(programIcon());
    setFixedSize(kClientSize);
    buildFunctionMenu();
    buildControls();
    showEvening();
}

// The controls go before the evening they show.
MainWindow::~MainWindow() {
    disconnect(&history_->stack(), nullptr, this, nullptr);
    const QObjectList children = this->children();
    for (QObject* child : children) {
        if (child->isWidgetType()) delete child;
    }
}

void MainWindow::buildFunctionMenu() {
    functionMenu_ = new QMenu(QStringLiteral(u"功能"), this);
    functionMenu_->setObjectName(QStringLiteral("functionMenu"));
    functionMenu_->menuAction()->setVisible(false);
    QAction* deleteCurrent = functionMenu_->addAction(QStringLiteral(u"删除当前"));
    deleteCurrent->setObjectName(QStringLiteral("deleteCurrentItem"));
    functionMenu_->addSeparator();
    QAction* deleteAll = functionMenu_->addAction(QStringLiteral(u"删除全部"));
    deleteAll->setObjectName(QStringLiteral("deleteAllItem"));
    functionMenu_->addSeparator();
    // Undo and redo of the ledger commands; their keys work in the whole
    // window, but for an edit box's own.
    undoItem_ = functionMenu_->addAction(undoItemText({}));
    undoItem_->setObjectName(QStringLiteral("undoItem"));
    undoItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redoItem_ = functionMenu_->addAction(redoItemText({}));
    redoItem_->setObjectName(QStringLiteral("redoItem"));
    redoItem_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction* item : {undoItem_, redoItem_}) {
        item->setShortcutContext(Qt::WindowShortcut);
        addAction(item);
    }
    functionMenu_->addSeparator();
    // The 账本 window, in a group of its own; its key works in the whole
    // window.
    bookItem_ = functionMenu_->addAction(QStringLiteral(u"账本(&B)…"));
    bookItem_->setObjectName(QStringLiteral("bookItem"));
    bookItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    bookItem_->setShortcutContext(Qt::WindowShortcut);
    addAction(bookItem_);
    functionMenu_->addSeparator();
    QAction* exit = functionMenu_->addAction(QStringLiteral(u"退出"));
    exit->setObjectName(QStringLiteral("exitItem"));
    // A chosen item's command runs from the event queue, once the pop-up
    // and the press that opened it are done with.
    connect(deleteCurrent, &QAction::triggered, this, &MainWindow::onDeleteCurrent,
            Qt::QueuedConnection);
    connect(deleteAll, &QAction::triggered, this, &MainWindow::onDeleteAll, Qt::QueuedConnection);
    connect(exit, &QAction::triggered, this, &MainWindow::onExit, Qt::QueuedConnection);
    connect(undoItem_, &QAction::triggered, this, &MainWindow::onUndo, Qt::QueuedConnection);
    connect(redoItem_, &QAction::triggered, this, &MainWindow::onRedo, Qt::QueuedConnection);
    connect(bookItem_, &QAction::triggered, this, &MainWindow::onOpenBook, Qt::QueuedConnection);
    connect(&history_->stack(), &QUndoStack::indexChanged, this, &MainWindow::showUndoItems);
    // A kept evening is restored with its history, in one step.
    connect(evening_.get(), &Evening::rebuilt, this, &MainWindow::showUndoItems);
    showUndoItems();
}

void MainWindow::showUndoItems() {
    const LedgerCommand* undo = history_->nextUndo();
    const LedgerCommand* redo = history_->nextRedo();
    undoItem_->setText(undoItemText(undo ? undo->text() : QString()));
    undoItem_->setEnabled(undo != nullptr);
    redoItem_->setText(redoItemText(redo ? redo->text() : QString()));
    redoItem_->setEnabled(redo != nullptr);
}

void MainWindow::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(client);

    // The group box draws no border of its own: its children count their
    // places from its corner. Each control gets its font before its text: a
    // text is measured when set, and measuring it in a font the control does
    // not keep loads that font for nothing.
    settingsGroup_ = makeControl<QGroupBox>(client, "settingsGroup", {19, 17, 735, 80});
    settingsGroup_->setFont(songFont(16));
    settingsGroup_->setTitle(QStringLiteral(u"基本信息设置"));
    settingsGroup_->setAlignment(Qt::AlignLeft);

    const auto radio = [this](const char* name, QRect place, const char16_t* text) {
        auto* r = makeControl<PlayerModeRadio>(settingsGroup_, name, place);
        r->setFont(songFont(16));
        r->setText(QString::fromUtf16(text));
        r->setAutoExclusive(true);
        return r;
    };
    fourPlayersRadio_ = radio("fourPlayersRadio", {40, 50, 80, 16}, u"四人玩");
    twoPlayersRadio_ = radio("twoPlayersRadio", {40, 26, 80, 16}, u"两人玩");
    threePlayersRadio_ = radio("threePlayersRadio", {136, 26, 80, 16}, u"三人玩");

    recountButton_ = makeControl<QPushButton>(settingsGroup_, "recountButton", {136, 48, 80, 20});
    // Push buttons keep the system's GUI font, not the group box's.
    recountButton_->setFont(QApplication::font(recountButton_));
    recountButton_->setText(QStringLiteral(u"重新计数"));

    const auto label = [this](const char* name, QRect place, const char16_t* text) {
        auto* l = makeControl<QLabel>(settingsGroup_, name, place);
        l->setFont(songFont(21));
        l->setText(QString::fromUtf16(text));
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(false);
        return l;
    };
    const auto edit = [this](const char* name, QRect place, Setting setting,
                             Qt::Alignment alignment, QLabel* caption) {
        auto* e = makeControl<QLineEdit>(settingsGroup_, name, place);
        e->setFont(songFont(21));
        e->setAlignment(alignment | Qt::AlignVCenter);
        // No length limit: a text of any length, typed, pasted or set, is kept whole.
        e->setMaxLength(std::numeric_limits<int>::max());
        e->setText(evening_->setting(setting));
        e->setCursorPosition(0);
        filterTypedCharacters(*e, setting == Setting::Step ? TypedCharacters::DigitsAndMinus
                                                           : TypedCharacters::DigitsMinusAndPoint);
        connect(e, &QLineEdit::textChanged, this,
                [this, setting](const QString& text) { evening_->setSetting(setting, text); });
        e->setAccessibleName(caption->text());
        caption->setBuddy(e);
        // A box never gets lower than one line of its font between two edges.
        const int least = QFontMetrics(e->font()).height() + kEditEdges;
        if (place.height() < least) e->resize(place.width(), least);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        // The selection does not show while the box has no focus.
        p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
        e->setPalette(p);
        e->installEventFilter(this);
        return e;
    };
    thresholdLabel_ = label("thresholdLabel", {253, 34, 69, 24}, u"起胡数");
    thresholdEdit_ = edit("thresholdEdit", {322, 34, 68, 24}, Setting::Threshold, Qt::AlignHCenter,
                          thresholdLabel_);
    stepLabel_ = label("stepLabel", {396, 34, 55, 24}, u"胡,多");
    stepEdit_ = edit("stepEdit", {456, 34, 68, 24}, Setting::Step, Qt::AlignHCenter, stepLabel_);
    priceLabel_ = label("priceLabel", {531, 34, 57, 24}, u"胡单价");
    unitPriceEdit_ =
        edit("unitPriceEdit", {592, 34, 68, 24}, Setting::UnitPrice, Qt::AlignLeft, priceLabel_);

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("clockTimer"));
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &MainWindow::onClockTick);
    clockTimer_->start();

    summaryLabel_ = makeControl<SummaryLabel>(client, "summaryLabel", {344, 105, 410, 32});
    summaryLabel_->setTextFormat(Qt::PlainText);
    summaryLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    summaryLabel_->setWordWrap(false);
    summaryLabel_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    summaryLabel_->setFont(songFont(19));

    counterStatusBar_ = new CounterStatusBar(*evening_, this);
    counterStatusBar_->setObjectName(QStringLiteral("counterStatusBar"));
    counterStatusBar_->setFont(songFont(19));
    setStatusBar(counterStatusBar_);

    const char* const seatNames[4] = {"seatAWonButton", "seatBWonButton", "seatCWonButton",
                                      "seatDWonButton"};
    const char16_t* const seatTexts[4] = {u"甲方胡牌", u"乙方胡牌", u"丙方胡牌", u"丁方胡牌"};
    for (int seat = 4; seat >= 1; --seat) {
        const int i = seat - 1;
        auto* b = makeControl<QPushButton>(client, seatNames[i], {19 + 80 * i, 105, 80, 32});
        b->setText(QString::fromUtf16(seatTexts[i]));
        b->setAutoDefault(false);
        seatWonButtons_[std::size_t(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, seat] { onSeatWon(seat); });
    }
    recountButton_->setAutoDefault(false);

    tallyList_ = new TallyList(*evening_, songFont(19), client);
    tallyList_->setObjectName(QStringLiteral("tallyList"));
    tallyList_->setGeometry(19, 145, 735, 288);

    // The mode is the evening's: a radio button the user selects sets it, and
    // the button of the evening's mode is the one selected.
    const std::array<std::pair<QRadioButton*, tally::PlayerMode>, 3> modes = {
        {{twoPlayersRadio_, tally::PlayerMode::TwoPlayers},
         {threePlayersRadio_, tally::PlayerMode::ThreePlayers},
         {fourPlayersRadio_, tally::PlayerMode::FourPlayers}}};
    for (const auto& [radio, mode] : modes) {
        connect(radio, &QRadioButton::toggled, this, [this, mode = mode](bool on) {
            if (on) evening_->setMode(mode);
        });
    }
    connect(twoPlayersRadio_, &QRadioButton::clicked, this, &MainWindow::onTwoPlayers);
    connect(threePlayersRadio_, &QRadioButton::clicked, this, &MainWindow::onThreePlayers);
    connect(fourPlayersRadio_, &QRadioButton::clicked, this, &MainWindow::onFourPlayers);
    connect(recountButton_, &QPushButton::clicked, this, &MainWindow::onRecount);
    connect(tallyList_, &TallyList::rightPressed, this, &MainWindow::onTableRightPress);

    tabOrder_ = {tallyList_,         twoPlayersRadio_,   threePlayersRadio_, fourPlayersRadio_,
                 recountButton_,     thresholdEdit_,     stepEdit_,          unitPriceEdit_,
                 seatWonButtons_[0], seatWonButtons_[1], seatWonButtons_[2], seatWonButtons_[3]};
    for (std::size_t i = 0; i < tabOrder_.size(); ++i) {
        tabOrder_[i]->setFocusPolicy(Qt::StrongFocus);
        if (i > 0) QWidget::setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
        tabOrder_[i]->installEventFilter(this);
    }
    tallyList_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::showEvening() {
    Evening& e = *evening_;
    connect(&e, &Evening::summaryChanged, this,
            [this] { summaryLabel_->setText(fromGbk(evening_->summary())); });
    const std::array<QLineEdit*, kSettingCount> edits = {thresholdEdit_, stepEdit_, unitPriceEdit_};
    connect(&e, &Evening::settingChanged, this, [this, edits](Setting which) {
        QLineEdit* edit = edits[std::size_t(which)];
        if (edit->text() == evening_->setting(which)) return;
        edit->setText(evening_->setting(which));
        edit->setCursorPosition(0);
    });
    connect(&e, &Evening::modeChanged, this, &MainWindow::showMode);
    // A restored evening shows its selected row, as every command leaves it
    // (after the table has taken the rows in).
    connect(&e, &Evening::rebuilt, this, &MainWindow::scrollToSelected);
}

void MainWindow::showMode(tally::PlayerMode mode) {
    // As the radio button's click leaves it: selected, and the seat buttons
    // enabled to match.
    QRadioButton* radio = mode == tally::PlayerMode::TwoPlayers     ? twoPlayersRadio_
                          : mode == tally::PlayerMode::ThreePlayers ? threePlayersRadio_
                                                                    : fourPlayersRadio_;
    if (radio->isChecked()) return;
    radio->setChecked(true);
    switch (mode) {
        case tally::PlayerMode::TwoPlayers: onTwoPlayers(); break;
        case tally::PlayerMode::ThreePlayers: onThreePlayers(); break;
        case tally::PlayerMode::FourPlayers: onFourPlayers(); break;
    }
}

QPushButton* MainWindow::seatWonButton(int seat) const {
    if (seat < 1 || seat > 4) return nullptr;
    return seatWonButtons_[std::size_t(seat - 1)];
}

void MainWindow::onWindowCreated() {
    onClockTick();
    fourPlayersRadio_->setChecked(true);
    resetCounters();
}

void MainWindow::onClockTick() {
    setWindowTitle(fromGbk(tally::formatDateTime(tally::currentDateTime())));
}

void MainWindow::onTwoPlayers() {
    seatWonButtons_[2]->setEnabled(false);
    seatWonButtons_[3]->setEnabled(false);
}

void MainWindow::onThreePlayers() {
    seatWonButtons_[3]->setEnabled(false);
    seatWonButtons_[2]->setEnabled(true);
}

void MainWindow::onFourPlayers() {
    seatWonButtons_[2]->setEnabled(true);
    seatWonButtons_[3]->setEnabled(true);
}

void MainWindow::resetCounters() {
    for (int part : kCounterParts) evening_->setCounter(part, "0");
    evening_->setSummary({});
}

void MainWindow::centreOnScreen() {
    const QScreen* s = screen();
    if (!s) return;
    const QRect area = s->geometry();
    const QSize outer = frameGeometry().size();
    move(area.x() + (area.width() - outer.width()) / 2,
         area.y() + (area.height() - outer.height()) / 2);
}

void MainWindow::fitOuterSizeToFrame() {
    // With a frame drawn by the window system the outer size is fixed and the
    // client area gives way; with none the client area keeps its size.
    if (fittedToFrame_ || !isVisible()) return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0) return;
    fittedToFrame_ = true;
    setFixedSize(kOuterSize - frame);
    centreOnScreen();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    fitOuterSizeToFrame();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    fitOuterSizeToFrame();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (!handleWindowKey(this, event)) QMainWindow::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return QMainWindow::eventFilter(watched, event);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    switch (event->type()) {
        case QEvent::KeyPress:
            if (handleWindowKey(widget, static_cast<QKeyEvent*>(event))) return true;
            break;
        case QEvent::ShortcutOverride: {
            // In an edit box the undo and redo keys are the box's own.
            const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
            if (edit && (undoItem_->shortcuts().contains(pressed) ||
                         redoItem_->shortcuts().contains(pressed))) {
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            // A pop-up (the box's own context menu) leaves the focus where it is.
            // The box also loses the focus while it is destroyed, when it is a
            // QLineEdit no more (and the cast says so).
            if (edit != nullptr && edit == stepEdit_ &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                normaliseStepEdit();
            }
            break;
        default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::handleWindowKey(QWidget* target, QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier;
    switch (event->key()) {
        case Qt::Key_Escape:
            if (!plain) return false;
            close();
            return true;
        case Qt::Key_Tab:
            if (mods & (Qt::ControlModifier | Qt::AltModifier)) return false;
            moveFocusInTabOrder(target, !(mods & Qt::ShiftModifier));
            return true;
        case Qt::Key_Backtab:
            if (mods & (Qt::ControlModifier | Qt::AltModifier)) return false;
            moveFocusInTabOrder(target, false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // No default button: Enter means nothing here.
            return true;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: {
            auto* radio = qobject_cast<QRadioButton*>(target);
            if (!radio || !plain) return false;
            const bool forward = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
            moveRadioSelection(radio, forward);
            return true;
        }
        default: return false;
    }
}

void MainWindow::moveFocusInTabOrder(QWidget* from, bool forward) {
    const auto n = std::ptrdiff_t(tabOrder_.size());
    const auto at = std::find(tabOrder_.begin(), tabOrder_.end(), from);
    // From the window itself Tab starts before the first control.
    std::ptrdiff_t i = at == tabOrder_.end() ? (forward ? n - 1 : 0) : at - tabOrder_.begin();
    for (std::ptrdiff_t step = 0; step < n; ++step) {
        i = (i + (forward ? 1 : n - 1)) % n;
        QWidget* candidate = tabOrder_[std::size_t(i)];
        if (candidate->isVisible() && candidate->isEnabled()) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void MainWindow::moveRadioSelection(QRadioButton* from, bool forward) {
    const std::array<QRadioButton*, 3> radios = {twoPlayersRadio_, threePlayersRadio_,
                                                 fourPlayersRadio_};
    const auto at = std::find(radios.begin(), radios.end(), from);
    if (at == radios.end()) return;
    const auto i = std::size_t(at - radios.begin());
    QRadioButton* next = radios[(i + (forward ? 1 : 2)) % 3];
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    next->click();  // selects it, clears the other two and runs its handler
}

void MainWindow::normaliseStepEdit() {
    const QString text = stepEdit_->text();
    const QString normal = normalisedStepText(text);
    if (normal == text) return;
    const int selectionBegan =
        stepEdit_->hasSelectedText() ? stepEdit_->selectionStart() : stepEdit_->cursorPosition();
    stepEdit_->setText(normal);
    stepEdit_->setCursorPosition(std::min(selectionBegan, int(normal.size())));
}

}  // namespace suanpan
