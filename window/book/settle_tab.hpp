// 结算: who pays whom to settle an evening's balances, the fewest transfers,
// each ticked once it is paid; the seats' names typed here.
#pragma once

#include <QWidget>
#include <array>

#include "evening/evening.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace suanpan {

class SettleTab : public QWidget {
    Q_OBJECT
public:
    explicit SettleTab(QWidget* parent = nullptr);

    // Shows the plan for `evening`, under the heading `title`.
    void showEvening(const Evening& evening, const QString& title);
    // The plan as plain text, a transfer a line: what 复制 puts on the
    // clipboard.
    const QString& planText() const { return planText_; }

    QTableWidget* transfers() const { return transfers_; }
    QLineEdit* nameEdit(int seat) const { return seatNames_[std::size_t(seat - 1)]; }

signals:
    void nameEdited(int seat, const QString& name);
    void paidToggled(const PaidTransfer& transfer, bool paid);

private:
    void copyPlan();

    QLabel* title_ = nullptr;
    QLabel* note_ = nullptr;
    std::array<QLabel*, 4> seatTitles_{};
    std::array<QLineEdit*, 4> seatNames_{};
    std::array<QLabel*, 4> seatBalances_{};
    QTableWidget* transfers_ = nullptr;
    QLabel* difference_ = nullptr;
    QPushButton* copy_ = nullptr;
    QString planText_;
    std::vector<PaidTransfer> shownTransfers_;
};

}  // namespace suanpan
