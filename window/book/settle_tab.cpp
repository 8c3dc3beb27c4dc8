/*
 * Builds the 结算 tab and refills it from an evening. The constructor lays out four seat rows
 * (title, editable name, balance), a note, a four-column transfer table and a copy button.
 * showEvening takes the seats' balances from balancesOf and passes them to tally::settleUp. That
 * gives either a plan, listed one transfer a row with a paid tick read from evening.paid(), or a
 * NoPlan fault, shown as a note. shownTransfers_ holds each row's key in row order so a tick can
 * be mapped back to its transfer, and planText_ holds what 复制 copies. Name edits and ticks only
 * leave as signals; the tab never changes the evening itself.
 */
#include "book/settle_tab.hpp"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>
#include <variant>

#include "book/evening_view.hpp"
#include "text/gbk.hpp"

namespace suanpan {

namespace {

// A seat's name: at most 8 GBK bytes, of characters GBK holds; a character
// that would make it something else is not taken.
class SeatNameValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Only Acceptable or Invalid is returned, never Intermediate, so a keystroke that would break
    // the name is refused and the field keeps its last accepted text.
    State validate(QString& input, int&) const override {
        return isSeatName(input) ? Acceptable : Invalid;
    }
};

// Builds the note for a seat whose balance cannot be settled; the balance text is GBK and is shown
// through fromGbk. BalanceFault::None gets the out-of-range wording.
QString faultText(int seat, const std::string& text, tally::BalanceFault fault) {
    QString why;
    switch (fault) {
        case tally::BalanceFault::Infinite: why = QStringLiteral(u"是无穷大"); break;
        case tally::BalanceFault::NotANumber: why = QStringLiteral(u"不是一个数"); break;
        case tally::BalanceFault::OutOfRange:
        case tally::BalanceFault::None: why = QStringLiteral(u"超出了能结算的范围"); break;
    }
    return QStringLiteral(u"%1的余额“%2”%3，无法结算。")
        .arg(seatLabel(seat, {}), fromGbk(text), why);
}

}  // namespace

SettleTab::SettleTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("settleTitle"));
    layout->addWidget(title_);

    auto* seats = new QGridLayout;
    seats->addWidget(new QLabel(QStringLiteral(u"座位"), this), 0, 0);
    seats->addWidget(new QLabel(QStringLiteral(u"名字"), this), 0, 1);
    seats->addWidget(new QLabel(QStringLiteral(u"余额（元）"), this), 0, 2);
    // Seats are numbered 1 to 4 and stored at index seat - 1. Each lambda captures its own seat,
    // and textEdited fires only on user typing, so showEvening's setText never comes back as
    // nameEdited.
    for (int seat = 1; seat <= 4; ++seat) {
        const auto i = std::size_t(seat - 1);
        seatTitles_[i] = new QLabel(seatLabel(seat, {}), this);
        seatNames_[i] = new QLineEdit(this);
        seatNames_[i]->setObjectName(QStringLiteral("seatName%1").arg(seat));
        seatNames_[i]->setAccessibleName(seatLabel(seat, {}) + QStringLiteral(u"的名字"));
        seatNames_[i]->setValidator(new SeatNameValidator(seatNames_[i]));
        seatNames_[i]->setMaximumWidth(160);
        seatBalances_[i] = new QLabel(this);
        seatBalances_[i]->setObjectName(QStringLiteral("seatBalance%1").arg(seat));
        seats->addWidget(seatTitles_[i], seat, 0);
        seats->addWidget(seatNames_[i], seat, 1);
        seats->addWidget(seatBalances_[i], seat, 2);
        connect(seatNames_[i], &QLineEdit::textEdited, this,
                [this, seat](const QString& name) { emit nameEdited(seat, name); });
    }
    // The empty fourth column takes the spare width, keeping the three seat columns at their
    // natural size.
    seats->setColumnStretch(3, 1);
    layout->addLayout(seats);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("settleNote"));
    note_->setWordWrap(true);
    layout->addWidget(note_);

    transfers_ = new QTableWidget(0, 4, this);
    transfers_->setObjectName(QStringLiteral("transfers"));
    transfers_->setHorizontalHeaderLabels({QStringLiteral(u"付款"), QStringLiteral(u"收款"),
                                           QStringLiteral(u"金额（元）"), QStringLiteral(u"已付")});
    transfers_->verticalHeader()->hide();
    transfers_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    transfers_->setSelectionMode(QAbstractItemView::NoSelection);
    transfers_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(transfers_, 1);
    // Only the tick column of a row that has a key counts. Rebuilds in showEvening are muted by
    // its QSignalBlocker, so paidToggled comes only from the user's clicks.
    connect(transfers_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != 3 || item->row() >= int(shownTransfers_.size())) return;
        emit paidToggled(shownTransfers_[std::size_t(item->row())],
                         item->checkState() == Qt::Checked);
    });

    auto* bottom = new QHBoxLayout;
    difference_ = new QLabel(this);
    difference_->setObjectName(QStringLiteral("difference"));
    bottom->addWidget(difference_, 1);
    copy_ = new QPushButton(QStringLiteral(u"复制"), this);
    copy_->setObjectName(QStringLiteral("copyPlan"));
    connect(copy_, &QPushButton::clicked, this, &SettleTab::copyPlan);
    bottom->addWidget(copy_);
    layout->addLayout(bottom);
}

void SettleTab::showEvening(const Evening& evening, const QString& title) {
    title_->setText(title);
    const Balances balances = balancesOf(evening);
    // Seats missing from balances.seats stay false and are hidden below; their balance labels keep
    // whatever text they last had.
    std::array<bool, 4> inPlay{};
    for (const tally::SeatBalanceText& s : balances.seats) {
        const auto i = std::size_t(s.seat - 1);
        inPlay[i] = true;
        seatBalances_[i]->setText(fromGbk(s.text));
    }
    for (int seat = 1; seat <= 4; ++seat) {
        const auto i = std::size_t(seat - 1);
        for (QWidget* w :
             {static_cast<QWidget*>(seatTitles_[i]), static_cast<QWidget*>(seatNames_[i]),
              static_cast<QWidget*>(seatBalances_[i])}) {
            w->setVisible(inPlay[i]);
        }
        // Set only on a change, so a field being typed in keeps its cursor when the evening is
        // reshown with the same name.
        if (seatNames_[i]->text() != evening.name(seat)) seatNames_[i]->setText(evening.name(seat));
    }

    QStringList notes;
    // lastReset is a zero-based row, negative when there is none; 4 is shown as 第5行.
    if (balances.lastReset >= 0) {
        notes << QStringLiteral(u"第%1行重新计数：只结算其后的各手。").arg(balances.lastReset + 1);
    }
    // Held to the end of the function, it covers the clearing and every setCheckState below.
    const QSignalBlocker quiet(transfers_);
    transfers_->setRowCount(0);
    shownTransfers_.clear();
    planText_.clear();
    difference_->clear();
    // With no balances there is no plan, planText_ stays empty and 复制 is disabled.
    if (balances.seats.empty()) {
        notes << QStringLiteral(u"还没有要结算的余额。");
    } else {
        const tally::SettleUpOutcome outcome = tally::settleUp(balances.seats);
        if (const auto* none = std::get_if<tally::NoPlan>(&outcome)) {
            // The faulty text is the seat's balance cell in the evening's last row.
            const std::string& text =
                evening.cell(evening.rowCount() - 1, balanceColumn(none->seat));
            notes << faultText(none->seat, text, none->fault);
        } else {
            const auto& plan = std::get<tally::SettleUpPlan>(outcome);
            QStringList lines;
            for (const tally::Transfer& t : plan.transfers) {
                // A tick is matched by payer, payee and amount together: if a later plan changes
                // any of them, that transfer shows unticked.
                const PaidTransfer key{t.payer, t.payee, t.fen};
                const int row = transfers_->rowCount();
                transfers_->insertRow(row);
                const QString payer = seatLabel(t.payer, evening.name(t.payer));
                const QString payee = seatLabel(t.payee, evening.name(t.payee));
                const QString amount = QString::fromStdString(tally::formatFen(t.fen));
                transfers_->setItem(row, 0, new QTableWidgetItem(payer));
                transfers_->setItem(row, 1, new QTableWidgetItem(payee));
                auto* money = new QTableWidgetItem(amount);
                money->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                transfers_->setItem(row, 2, money);
                auto* tick = new QTableWidgetItem;
                // Checkable but not selectable or editable, so a click only toggles the tick.
                tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                tick->setCheckState(evening.paid().count(key) ? Qt::Checked : Qt::Unchecked);
                transfers_->setItem(row, 3, tick);
                shownTransfers_.push_back(key);
                lines << QStringLiteral(u"%1付给%2 %3元").arg(payer, payee, amount);
            }
            // A leftover that no transfer covers is shown below the table and appended as the last
            // line of the copied text.
            if (plan.difference != 0) {
                const QString text =
                    QStringLiteral(u"差额 %1元")
                        .arg(QString::fromStdString(tally::formatFen(plan.difference)));
                difference_->setText(text);
                lines << text;
            }
            // No transfers and no difference means everyone is even; planText_ stays empty, so 复制
            // is disabled.
            if (plan.transfers.empty() && plan.difference == 0) {
                notes << QStringLiteral(u"都已结清，谁也不用付钱。");
            }
            planText_ = lines.join(u'\n');
        }
    }
    note_->setText(notes.join(u'\n'));
    // The note is hidden when there is nothing to say, so it takes no space.
    note_->setVisible(!notes.isEmpty());
    copy_->setEnabled(!planText_.isEmpty());
}

// Copies the plan as the last showEvening built it, not the table's current ticks.
void SettleTab::copyPlan() { QGuiApplication::clipboard()->setText(planText_); }

}  // namespace suanpan
