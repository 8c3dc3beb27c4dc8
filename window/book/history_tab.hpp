// 历次记录: every evening kept, a line each; the ones picked, added up; the
// one picked, exported.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "store/tally_store.hpp"

class QLabel;
class QPushButton;
class QTableWidget;

namespace suanpan {

class HistoryTab : public QWidget {
    Q_OBJECT
public:
    explicit HistoryTab(QWidget* parent = nullptr);

    // The evenings, the newest first; `current` is the one being played.
    void setEvenings(std::vector<EveningRecord> evenings, std::int64_t current);
    // A note in place of the list, when there is none to show.
    void setUnavailable(const QString& why);
    // The evenings picked, in the list's order.
    std::vector<std::int64_t> picked() const;

    QTableWidget* table() const { return table_; }
    QLabel* total() const { return total_; }
    QPushButton* exportButton() const { return export_; }

signals:
    void pickedChanged();
    void exportRequested(std::int64_t evening);

private:
    void showTotal();

    QTableWidget* table_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* export_ = nullptr;
    std::vector<EveningRecord> evenings_;
};

// The 合计 of several evenings' final balances, in 分: by name where every
// evening names that seat, otherwise by the seat. The names (or seat
// titles) in the order first met, with their sums; `skipped` counts the
// balances that are not finite amounts.
struct EveningTotal {
    std::vector<std::pair<QString, std::int64_t>> sums;
    int skipped = 0;
};
EveningTotal totalOf(const std::vector<EveningRecord>& evenings);

}  // namespace suanpan
