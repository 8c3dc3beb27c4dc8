// The program's one window: the settings, the won buttons, the account line,
// the tally table and the counter status bar, the clock in the title bar and
// the window-wide keyboard rules. It shows the evening (evening/) and runs
// the user's commands on it.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>

#include "evening/history.hpp"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;

namespace suanpan {

class BookWindow;
class CounterStatusBar;
class EveningKeeper;
class TallyList;

// Client area of the window when the window system draws no frame around
// it; the outer size when it does.
inline constexpr QSize kClientSize{773, 478};
inline constexpr QSize kOuterSize{779, 507};

// The program's icon: every size in its .ico.
QIcon programIcon();

// "7" for "007", "" for "0" or "-", the 32-bit bounds for numbers beyond
// them: the text the step box holds after losing the focus.
QString normalisedStepText(QStringView text);

// The pop-up menu's undo and redo items as they read: "撤销 乙方胡牌(&Z)",
// or "撤销(&Z)" when there is nothing to undo.
QString undoItemText(const QString& command);
QString redoItemText(const QString& command);

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // Runs once after the window is built, before it is first shown.
    void onWindowCreated();
    void onClockTick();
    void onTwoPlayers();
    void onThreePlayers();
    void onFourPlayers();
    void resetCounters();

    // The won-hand command of each won button, and the ledger commands: the
    // recount button, the table's right-press and its pop-up menu's items.
    void onSeatWon(int seat);
    void onRecount();
    void onTableRightPress(int x, int y, int keyMask);
    void onDeleteCurrent();
    void onDeleteAll();
    void onExit();
    // Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z), and the pop-up menu's items.
    void onUndo();
    void onRedo();
    // 账本(&B)… and Ctrl+B: the 账本 window, opened or raised.
    void onOpenBook();
    // What keeps the evening on disk, for the 账本 window's evenings kept.
    void setKeeper(EveningKeeper* keeper) { keeper_ = keeper; }
    BookWindow* bookWindow() const;

    // Moves the window to the middle of its screen.
    void centreOnScreen();

    Evening& evening() const { return *evening_; }
    History& history() const { return *history_; }
    TallyList* tallyList() const { return tallyList_; }
    CounterStatusBar* counterStatusBar() const { return counterStatusBar_; }
    QLabel* summaryLabel() const { return summaryLabel_; }
    QLineEdit* thresholdEdit() const { return thresholdEdit_; }
    QLineEdit* stepEdit() const { return stepEdit_; }
    QLineEdit* unitPriceEdit() const { return unitPriceEdit_; }
    QRadioButton* twoPlayersRadio() const { return twoPlayersRadio_; }
    QRadioButton* threePlayersRadio() const { return threePlayersRadio_; }
    QRadioButton* fourPlayersRadio() const { return fourPlayersRadio_; }
    QPushButton* seatWonButton(int seat) const;  // seat 1 to 4
    QPushButton* recountButton() const { return recountButton_; }
    QMenu* functionMenu() const { return functionMenu_; }
    QAction* undoItem() const { return undoItem_; }
    QAction* redoItem() const { return redoItem_; }
    QAction* bookItem() const { return bookItem_; }
    QTimer* clockTimer() const { return clockTimer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildFunctionMenu();
    void showEvening();
    void showMode(tally::PlayerMode mode);
    void showUndoItems();
    // After a ledger command: the selected row in view.
    void scrollToSelected();
    bool handleWindowKey(QWidget* target, QKeyEvent* event);
    void moveFocusInTabOrder(QWidget* from, bool forward);
    void moveRadioSelection(QRadioButton* from, bool forward);
    void normaliseStepEdit();
    void fitOuterSizeToFrame();

    std::unique_ptr<Evening> evening_;
    std::unique_ptr<History> history_;
    QGroupBox* settingsGroup_ = nullptr;
    QRadioButton* fourPlayersRadio_ = nullptr;
    QRadioButton* twoPlayersRadio_ = nullptr;
    QRadioButton* threePlayersRadio_ = nullptr;
    QPushButton* recountButton_ = nullptr;
    QLabel* thresholdLabel_ = nullptr;
    QLineEdit* thresholdEdit_ = nullptr;
    QLabel* stepLabel_ = nullptr;
    QLineEdit* stepEdit_ = nullptr;
    QLabel* priceLabel_ = nullptr;
    QLineEdit* unitPriceEdit_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    CounterStatusBar* counterStatusBar_ = nullptr;
    std::array<QPushButton*, 4> seatWonButtons_{};
    TallyList* tallyList_ = nullptr;
    QMenu* functionMenu_ = nullptr;
    QAction* undoItem_ = nullptr;
    QAction* redoItem_ = nullptr;
    QAction* bookItem_ = nullptr;
    EveningKeeper* keeper_ = nullptr;
    QPointer<BookWindow> book_;

    // The controls that take the focus, in tab-position order.
    std::array<QWidget*, 12> tabOrder_{};
    bool fittedToFrame_ = false;
};

}  // namespace suanpan
