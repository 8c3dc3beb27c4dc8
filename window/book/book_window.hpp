// 账本: the end of the evening in one window, beside the main one. 结算
// tells who pays whom, 走势图 draws how the evening went, 历次记录 lists
// every evening kept. It shows the evening being played, following it live,
// or one picked in 历次记录.
#pragma once

#include <QDateTime>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "evening/evening.hpp"

class QLabel;
class QPushButton;
class QTabWidget;

namespace suanpan {

class EveningKeeper;
class HistoryTab;
class SettleTab;
class TrendChart;

class BookWindow : public QWidget {
    Q_OBJECT
public:
    // `keeper` (may be null) gives the evenings kept and keeps what is
    // changed here; `parent` is the main window, which it stays beside.
    BookWindow(Evening& current, EveningKeeper* keeper, QWidget* parent);
    ~BookWindow() override;

    // Shows the window, raised and active.
    void open();

    // The evening shown: the one being played (-1 when it is not kept), or
    // a finished one picked in 历次记录.
    std::int64_t shownEvening() const { return shownId_; }
    bool showsCurrent() const { return past_ == nullptr; }

    QTabWidget* tabs() const { return tabs_; }
    SettleTab* settleTab() const { return settle_; }
    TrendChart* chart() const { return chart_; }
    HistoryTab* historyTab() const { return history_; }

    // The file names the save dialogs offer.
    QString chartFileName() const;
    QString csvFileName(std::int64_t evening) const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const Evening& shown() const;
    QString shownTitle() const;
    void showPicked();
    void showEveningOf(std::int64_t id);
    // Brings the tabs up to date, once the change under way is done.
    void scheduleRefresh();
    void refresh();
    void refreshChart();
    void refreshHistory();
    void editName(int seat, const QString& name);
    void togglePaid(const PaidTransfer& transfer, bool paid);
    void saveChart();
    void exportCsv(std::int64_t evening);

    Evening& current_;
    EveningKeeper* keeper_;
    std::int64_t shownId_ = -1;
    // A finished evening, made again from its journal.
    std::unique_ptr<Evening> past_;
    QDateTime pastStarted_;

    QTabWidget* tabs_ = nullptr;
    SettleTab* settle_ = nullptr;
    TrendChart* chart_ = nullptr;
    QPushButton* saveChart_ = nullptr;
    HistoryTab* history_ = nullptr;
    bool refreshPosted_ = false;
    bool placed_ = false;
    // The chart's rows are those of the evening's first chartRows_ rows; a
    // row added at the end is added to them, any other change draws anew.
    int chartRows_ = -1;
};

}  // namespace suanpan
