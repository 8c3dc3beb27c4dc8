/*
 * Builds the 账本 window as three tabs over one evening: either the live `current_`, or a finished
 * one rebuilt from the keeper's journal into `past_`. Changes to the live evening and tab switches
 * end in `scheduleRefresh`, which merges them into one queued `refresh`. `refresh` redraws the
 * settle tab, and only whichever of the chart or history tab is current. `chartRows_` lets one row
 * appended at the end extend the chart instead of redrawing it. Edits to a past evening go to
 * `past_` and to the keeper as journal entries for its id; edits to the live evening go straight
 * to it.
 */
#include "book/book_window.hpp"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "book/csv_export.hpp"
#include "book/evening_view.hpp"
#include "book/history_tab.hpp"
#include "book/settle_tab.hpp"
#include "book/trend_chart.hpp"
#include "dialogs/message_box.hpp"
#include "store/evening_keeper.hpp"
#include "store/journal_replay.hpp"

namespace suanpan {

namespace {

// The folder both save dialogs start in; the user may still pick another.
QString documentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace

// Only a reference to `current` is stored and the connections below capture `this`, so the evening
// must outlive the window. `Qt::Window` makes it a top-level window even though it has a parent.
BookWindow::BookWindow(Evening& current, EveningKeeper* keeper, QWidget* parent)
    : QWidget(parent, Qt::Window), current_(current), keeper_(keeper) {
    setObjectName(QStringLiteral("bookWindow"));
    setWindowTitle(QStringLiteral(u"账本"));
    // Only a starting size; the first `open` caps it at 9/10 of the screen's available area.
    resize(720, 520);

    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("bookTabs"));
    layout->addWidget(tabs_);

    settle_ = new SettleTab(this);
    tabs_->addTab(settle_, QStringLiteral(u"结算"));
    // The settle tab's edits go through `editName` and `togglePaid`, which choose between the live
    // evening and `past_`.
    connect(settle_, &SettleTab::nameEdited, this, &BookWindow::editName);
    connect(settle_, &SettleTab::paidToggled, this, &BookWindow::togglePaid);

    auto* chartPage = new QWidget(this);
    auto* chartLayout = new QVBoxLayout(chartPage);
    chart_ = new TrendChart(chartPage);
    chartLayout->addWidget(chart_, 1);
    saveChart_ = new QPushButton(QStringLiteral(u"保存图片…"), chartPage);
    saveChart_->setObjectName(QStringLiteral("saveChart"));
    chartLayout->addWidget(saveChart_, 0, Qt::AlignRight);
    connect(saveChart_, &QPushButton::clicked, this, &BookWindow::saveChart);
    tabs_->addTab(chartPage, QStringLiteral(u"走势图"));

    history_ = new HistoryTab(this);
    tabs_->addTab(history_, QStringLiteral(u"历次记录"));
    connect(history_, &HistoryTab::pickedChanged, this, &BookWindow::showPicked);
    connect(history_, &HistoryTab::exportRequested, this, &BookWindow::exportCsv);
    // Switching tabs refreshes, so a chart or history tab skipped while hidden catches up once
    // picked.
    connect(tabs_, &QTabWidget::currentChanged, this, &BookWindow::scheduleRefresh);

    // The evening being played, live: every change shows at once.
    for (auto signal : {&Evening::rowsInserted, &Evening::rowsRemoved}) {
        // Appending is kept only for one row inserted exactly at the end. For example, with
        // `chartRows_` 5, an insert at 5 that leaves 6 rows keeps 5, and `refreshChart` appends
        // row 5. A second insert before the queued refresh runs has `first` 6, not 5, and so sets
        // -1, because only `refreshChart` moves `chartRows_` forward.
        connect(&current_, signal, this, [this](int first, int) {
            // A row added at the end goes onto the chart as it is.
            if (first != chartRows_ || current_.rowCount() != first + 1) chartRows_ = -1;
            scheduleRefresh();
        });
    }
    // Rebuilds and summary changes can alter any row, so the chart is redrawn whole.
    for (auto signal : {&Evening::rebuilt, &Evening::summaryChanged}) {
        connect(&current_, signal, this, [this] {
            chartRows_ = -1;
            scheduleRefresh();
        });
    }
    connect(&current_, &Evening::cellChanged, this, [this] {
        chartRows_ = -1;
        scheduleRefresh();
    });
    // Seat names are baked into the legend labels when a seat first appears, so a rename needs a
    // full redraw.
    connect(&current_, &Evening::nameChanged, this, [this] {
        chartRows_ = -1;
        scheduleRefresh();
    });
    // Paid marks are not part of the chart data, so `chartRows_` is left as it is.
    connect(&current_, &Evening::paidChanged, this, &BookWindow::scheduleRefresh);
}

BookWindow::~BookWindow() = default;

void BookWindow::open() {
    // Only the first `open` places the window; after that it reopens wherever the user left it.
    if (!placed_) {
        // First shown in the middle of the main window's screen, whole.
        placed_ = true;
        // Uses the main window's screen when there is a parent, else its own. When there is no
        // screen, placement is skipped, and `placed_` is already set, so it is not tried again.
        if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen()) {
            const QRect area = screen->availableGeometry();
            // For example, a 640×480 available area caps the size at 576×432. A 720×520 window
            // shrinks to that and is then centred on the area.
            resize(size().boundedTo(area.size() * 9 / 10));
            move(area.center() - rect().center());
        }
    }
    show();
    raise();
    activateWindow();
}

void BookWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // `scheduleRefresh` ignores changes while the window is hidden, so a window being shown
    // catches up here. This includes the history list, whatever evening is shown.
    refreshHistory();
    refresh();
}

void BookWindow::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes the window; Escape with modifiers and every other key go to
    // `QWidget`.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A picked past evening takes precedence over the live one.
const Evening& BookWindow::shown() const { return past_ ? *past_ : current_; }

QString BookWindow::shownTitle() const {
    if (!past_) return QStringLiteral(u"本场（进行中）");
    return QStringLiteral(u"%1 开始的一场（已结束）")
        .arg(pastStarted_.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

void BookWindow::scheduleRefresh() {
    // A zero-delay single shot lets several signals from one change collapse into one refresh
    // after control returns to the event loop. The flag is cleared before `refresh` runs, so a
    // request made during it posts again.
    if (refreshPosted_ || !isVisible()) return;
    refreshPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPosted_ = false;
        refresh();
    });
}

void BookWindow::refresh() {
    if (!isVisible()) return;
    settle_->showEvening(shown(), shownTitle());
    if (tabs_->currentWidget() == chart_->parentWidget()) refreshChart();
    // The history list reloads here only while that tab is showing and the live evening is shown.
    // With a past evening shown, `editName` reloads it itself.
    if (tabs_->currentWidget() == history_ && !past_) refreshHistory();
}

void BookWindow::refreshChart() {
    const Evening& evening = shown();
    const int rows = evening.rowCount();
    // Three cases. One new row at the end of the live evening is appended: `chartRows_` 5 and 6
    // rows append row 5. A different row count gives a full `setData`. The same count gives
    // nothing. For a past evening `chartRows_` is stored as -1, so each refresh redraws it whole.
    if (chartRows_ >= 0 && chartRows_ + 1 == rows && !past_) {
        chart_->changeData([&](TrendData& data) { appendTrendRow(data, evening, rows - 1); });
    } else if (chartRows_ != rows) {
        chart_->setData(trendDataOf(evening));
    }
    chartRows_ = past_ ? -1 : rows;
}

void BookWindow::refreshHistory() {
    // With no keeper, or one not keeping this session, the table is emptied and shows the
    // explanation instead.
    if (keeper_ == nullptr || !keeper_->keeping()) {
        history_->setUnavailable(QStringLiteral(u"这次的记录没有保存到磁盘上，没有历次记录可看。"));
        return;
    }
    std::vector<EveningRecord> evenings;
    // When listing fails, the table keeps what it showed last.
    if (keeper_->store().listEvenings(evenings) != StoreFault::None) return;
    // The current evening's id is passed so that its row reads 进行中.
    history_->setEvenings(std::move(evenings), keeper_->currentEvening());
}

void BookWindow::showPicked() {
    const std::vector<std::int64_t> picked = history_->picked();
    // Only a single pick changes the evening shown; several picks only feed the tab's total.
    if (picked.size() != 1) return;
    showEveningOf(picked.front());
}

void BookWindow::showEveningOf(std::int64_t id) {
    chartRows_ = -1;
    // Picking the live evening, or any pick when there is no keeper, returns to `current_`.
    if (keeper_ == nullptr || id == keeper_->currentEvening()) {
        past_.reset();
        shownId_ = keeper_ ? keeper_->currentEvening() : -1;
        refresh();
        return;
    }
    KeptEvening kept;
    // On a failed read or replay, the evening shown stays as it was; only `chartRows_` has been
    // reset, which forces a full chart redraw.
    if (keeper_->store().readEvening(id, kept) != StoreFault::None) return;
    auto evening = std::make_unique<Evening>();
    const std::array<QString, 4> names = kept.state.names;
    if (!replayJournal(kept.journal, *evening)) return;
    // Names come from the kept state and are set after the replay, over whatever names the replay
    // left.
    for (int seat = 1; seat <= 4; ++seat) evening->setName(seat, names[std::size_t(seat - 1)]);
    std::vector<EveningRecord> evenings;
    keeper_->store().listEvenings(evenings);
    for (const EveningRecord& e : evenings) {
        if (e.id == id) pastStarted_ = e.started;
    }
    // `past_` is replaced only once the new evening is fully built.
    past_ = std::move(evening);
    shownId_ = id;
    refresh();
}

void BookWindow::editName(int seat, const QString& name) {
    if (!past_) {
        // The live evening's `nameChanged` already schedules the refresh.
        current_.setName(seat, name);  // kept by the keeper with the evening
        return;
    }
    // `past_` has none of the connections made in the constructor, so the refresh is scheduled by
    // hand. The history list is reloaded because its seat columns show names.
    past_->setName(seat, name);
    JournalEntry entry;
    entry.command = JournalCommand::Name;
    entry.seat = seat;
    entry.value = name;
    // `keepFor` records the change against the past evening's id, not the current one.
    if (keeper_) keeper_->keepFor(shownId_, std::move(entry));
    scheduleRefresh();
    refreshHistory();
}

void BookWindow::togglePaid(const PaidTransfer& transfer, bool paid) {
    if (!past_) {
        current_.setPaid(transfer, paid);
        return;
    }
    // The history table shows no paid marks, so unlike `editName` this does not reload it.
    past_->setPaid(transfer, paid);
    if (keeper_) keeper_->keepFor(shownId_, EveningKeeper::paidEntry(transfer, paid));
    scheduleRefresh();
}

QString BookWindow::chartFileName() const {
    // A past evening is named by the date it started, the live one by today, written as
    // yyyy-MM-dd.
    const QDate day = past_ ? pastStarted_.date() : QDate::currentDate();
    return QDir(documentsFolder())
        .filePath(QStringLiteral(u"桌边算盘 走势图 %1.png").arg(day.toString(Qt::ISODate)));
}

QString BookWindow::csvFileName(std::int64_t evening) const {
    // Today is used when there is no keeper, or when the id is not among the listed evenings.
    QDate day = QDate::currentDate();
    if (keeper_ != nullptr) {
        std::vector<EveningRecord> evenings;
        keeper_->store().listEvenings(evenings);
        for (const EveningRecord& e : evenings) {
            if (e.id == evening) day = e.started.date();
        }
    }
    return QDir(documentsFolder())
        .filePath(QStringLiteral(u"桌边算盘 %1.csv").arg(day.toString(Qt::ISODate)));
}

void BookWindow::saveChart() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral(u"保存图片"), chartFileName(), QStringLiteral(u"PNG 图片 (*.png)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    if (!chart_->saveImage(path)) {
        showMessage(QStringLiteral(u"图片没能保存到 %1。").arg(path),
                    message_style::kOk | message_style::kIconExclamation, QStringLiteral(u"账本"));
    }
}

void BookWindow::exportCsv(std::int64_t evening) {
    ExportedEvening rows;
    KeptEvening kept;
    // Exports from the store, replayed afresh, not from `past_`, so each row carries its journal
    // time. Without a keeper, or when reading or replay fails, nothing is shown to the user.
    if (keeper_ == nullptr || keeper_->store().readEvening(evening, kept) != StoreFault::None ||
        !exportedEvening(std::move(kept), rows)) {
        return;
    }
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral(u"导出 CSV"), csvFileName(evening),
                                     QStringLiteral(u"CSV 文件 (*.csv)"));
    if (path.isEmpty()) return;
    QFile file(path);
    // `Truncate` keeps no tail of a longer file being overwritten. A failed open, write or flush
    // each gives the same message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(csvBytes(rows.header, rows.rows)) < 0 || !file.flush()) {
        showMessage(QStringLiteral(u"没能写入 %1。").arg(path),
                    message_style::kOk | message_style::kIconExclamation, QStringLiteral(u"账本"));
    }
}

}  // namespace suanpan
