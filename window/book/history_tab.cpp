/*
 * Lists kept evenings in an eight-column table and sums the balances of several picked ones.
 * `setEvenings` replaces the list while keeping the selection by evening id. Each user selection
 * change recomputes the total and emits `pickedChanged`. The export button works only with exactly
 * one pick, emitting `exportRequested` with its id. `totalOf` sums in fen per seat, keyed by
 * player name when every evening that seat played in has a name, else by the seat label.
 */
#include "book/history_tab.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "book/evening_view.hpp"
#include "tally/settle_up.hpp"
#include "text/gbk.hpp"

namespace suanpan {

namespace {

QString when(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

bool inPlay(const EveningRecord& e, int seat) { return !e.balances[std::size_t(seat - 1)].empty(); }

}  // namespace

// For each seat, the key is decided first. If any evening where the seat is in play lacks a name,
// all of that seat's sums go under the bare label such as 甲方. Otherwise each evening's name is its
// key, so a name seen across evenings or seats merges. For example, "a" in seat 1 at 120 fen and
// 50 fen below zero gives "a" 70. A balance not readable as fen only counts in `skipped`. Sums
// appear in the order their keys were first met.
EveningTotal totalOf(const std::vector<EveningRecord>& evenings) {
    EveningTotal total;
    for (int seat = 1; seat <= 4; ++seat) {
        bool everyNamed = true;
        for (const EveningRecord& e : evenings) {
            if (inPlay(e, seat) && e.names[std::size_t(seat - 1)].isEmpty()) everyNamed = false;
        }
        for (const EveningRecord& e : evenings) {
            if (!inPlay(e, seat)) continue;
            const tally::FenReading fen = tally::balanceInFen(e.balances[std::size_t(seat - 1)]);
            if (fen.fault != tally::BalanceFault::None) {
                ++total.skipped;
                continue;
            }
            // `seatLabel` with an empty name yields the plain seat title.
            const QString key = everyNamed ? e.names[std::size_t(seat - 1)] : seatLabel(seat, {});
            auto it = std::find_if(total.sums.begin(), total.sums.end(),
                                   [&key](const auto& s) { return s.first == key; });
            if (it == total.sums.end()) {
                total.sums.emplace_back(key, fen.fen);
            } else {
                it->second += fen.fen;
            }
        }
    }
    return total;
}

HistoryTab::HistoryTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    note_->hide();
    layout->addWidget(note_);
    // Four columns of times and counts, then the four seats; the resize modes below rely on that
    // order.
    table_ = new QTableWidget(0, 8, this);
    table_->setObjectName(QStringLiteral("evenings"));
    table_->setHorizontalHeaderLabels({QStringLiteral(u"开始"), QStringLiteral(u"结束"),
                                       QStringLiteral(u"人数"), QStringLiteral(u"手数"),
                                       QStringLiteral(u"甲方"), QStringLiteral(u"乙方"),
                                       QStringLiteral(u"丙方"), QStringLiteral(u"丁方")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be picked, which is what the total needs.
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The times and counts as wide as they need, the seats' balances
    // sharing the rest alike.
    QHeaderView* header = table_->horizontalHeader();
    header->setStretchLastSection(false);
    for (int c = 0; c < 8; ++c) {
        header->setSectionResizeMode(c,
                                     c < 4 ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
    }
    layout->addWidget(table_, 1);
    // Fires for user changes; `setEvenings` blocks it while rebuilding.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        showTotal();
        emit pickedChanged();
    });

    auto* bottom = new QHBoxLayout;
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("total"));
    total_->setWordWrap(true);
    bottom->addWidget(total_, 1);
    export_ = new QPushButton(QStringLiteral(u"导出 CSV…"), this);
    export_->setObjectName(QStringLiteral("exportCsv"));
    // Stays off until `showTotal` sees exactly one pick.
    export_->setEnabled(false);
    connect(export_, &QPushButton::clicked, this, [this] {
        // The picks are read again at click time.
        const auto ids = picked();
        if (ids.size() == 1) emit exportRequested(ids.front());
    });
    bottom->addWidget(export_);
    layout->addLayout(bottom);
}

void HistoryTab::setUnavailable(const QString& why) {
    note_->setText(why);
    note_->show();
    table_->setRowCount(0);
    // Clearing `evenings_` makes `picked` empty, so `showTotal` clears the total and disables
    // export.
    evenings_.clear();
    showTotal();
}

void HistoryTab::setEvenings(std::vector<EveningRecord> evenings, std::int64_t current) {
    note_->hide();
    // Read before `evenings_` is replaced, since `picked` maps rows through it.
    const std::vector<std::int64_t> wasPicked = picked();
    evenings_ = std::move(evenings);
    // With signals blocked, clearing and reselecting emit no `pickedChanged`, even when a picked
    // evening has gone. `showTotal` is called once at the end instead.
    const QSignalBlocker quiet(table_);
    table_->clearSelection();
    table_->setRowCount(int(evenings_.size()));
    for (int r = 0; r < int(evenings_.size()); ++r) {
        const EveningRecord& e = evenings_[std::size_t(r)];
        QStringList cells{
            when(e.started),
            e.id == current || !e.finished.isValid() ? QStringLiteral(u"进行中") : when(e.finished),
            QString::number(e.players), QString::number(e.hands)};
        for (int seat = 1; seat <= 4; ++seat) {
            const QString balance = fromGbk(e.balances[std::size_t(seat - 1)]);
            const QString& name = e.names[std::size_t(seat - 1)];
            // A name is prefixed only when the seat has both a name and a balance.
            cells << (name.isEmpty() || balance.isEmpty() ? balance
                                                          : name + QStringLiteral(u"：") + balance);
        }
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = table_->item(r, c);
            // Items are reused across calls and made only for rows that are new.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                table_->setItem(r, c, item);
            }
            item->setText(cells[c]);
            // From 人数 on, numbers are right-aligned.
            item->setTextAlignment(c >= 2 ? Qt::AlignRight | Qt::AlignVCenter
                                          : Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (std::find(wasPicked.begin(), wasPicked.end(), e.id) != wasPicked.end()) {
            table_->selectRow(r);
        }
    }
    showTotal();
}

std::vector<std::int64_t> HistoryTab::picked() const {
    std::vector<std::int64_t> ids;
    // With whole-row selection, column 0 tells whether a row is picked. Ids follow table order,
    // and rows past `evenings_` are ignored.
    for (int r = 0; r < table_->rowCount() && r < int(evenings_.size()); ++r) {
        if (table_->item(r, 0) && table_->item(r, 0)->isSelected())
            ids.push_back(evenings_[std::size_t(r)].id);
    }
    return ids;
}

void HistoryTab::showTotal() {
    const std::vector<std::int64_t> ids = picked();
    export_->setEnabled(ids.size() == 1);
    // With fewer than two picks there is no total to show.
    if (ids.size() < 2) {
        total_->clear();
        return;
    }
    std::vector<EveningRecord> chosen;
    for (const EveningRecord& e : evenings_) {
        if (std::find(ids.begin(), ids.end(), e.id) != ids.end()) chosen.push_back(e);
    }
    const EveningTotal total = totalOf(chosen);
    QStringList parts;
    for (const auto& [who, fen] : total.sums) {
        parts << QStringLiteral("%1 %2").arg(who, QString::fromStdString(tally::formatFen(fen)));
    }
    QString text =
        QStringLiteral(u"合计（%1场）：%2").arg(ids.size()).arg(parts.join(QStringLiteral(u"，")));
    if (total.skipped > 0)
        text += QStringLiteral(u"（%1个余额不是有限的数，未计入）").arg(total.skipped);
    total_->setText(text);
}

}  // namespace suanpan
