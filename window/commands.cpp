// The won-hand command and the ledger commands: what the won buttons, the
// recount button and the table's pop-up menu do.
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

#include "counter_status_bar.hpp"
#include "dialogs/message_box.hpp"
#include "dialogs/prompt_dialog.hpp"
#include "gbk.hpp"
#include "main_window.hpp"
#include "table_ops.hpp"
#include "tally/settlement.hpp"
#include "tally_list.hpp"

namespace suanpan {

namespace {

// The first selected of the three, in this order; four players when none is.
tally::PlayerMode playerMode(const MainWindow& w) {
    if (w.twoPlayersRadio()->isChecked()) return tally::PlayerMode::TwoPlayers;
    if (w.threePlayersRadio()->isChecked()) return tally::PlayerMode::ThreePlayers;
    return tally::PlayerMode::FourPlayers;
}

}  // namespace

void MainWindow::onSeatWon(int seat) {
    TallyList& list = *tallyList_;
    const std::string seatTitle = columnHeading(list, seat);
    const std::string step = toGbk(stepEdit_->text());
    const tally::PlayerMode mode = playerMode(*this);

    const PromptResult typed = promptInteger(
        this, QStringLiteral(u"请输入[") + fromGbk(seatTitle) + QStringLiteral(u"]总胡数..."),
        QStringLiteral(u"请输入总胡数"), thresholdEdit_->text());
    if (!typed.confirmed) return;

    // Everything the hand needs is read before anything is written; the
    // reads change nothing that the user sees.
    const tally::SettlementSettings settings{toGbk(thresholdEdit_->text()), step,
                                             toGbk(unitPriceEdit_->text())};
    const int rowCount = countRows(list);
    const int lastRow = rowCount - 1;
    const int cellsRead = 1 + tally::opponentCount(mode) + 1;  // the number and the seats in play
    tally::LastRowCells last;
    for (int c = 0; c < cellsRead; ++c) last[std::size_t(c)] = readCell(list, lastRow, c);
    const int counterPart = 2 * seat + 1;
    const auto outcome = tally::settleHand(seat, mode, settings, typed.value, seatTitle, last,
                                           rowCount, readPart(*counterStatusBar_, counterPart));

    const auto* settled = std::get_if<tally::Settled>(&outcome);
    if (settled == nullptr) {
        showMessage(QStringLiteral(u"老大好像你的胡数不够，不能胡牌！"), message_style::kOk);
        return;
    }

    summaryLabel_->setText(fromGbk(settled->handSummary));
    setCurrentRow(list, lastRow);
    scrollRowIntoView(list, lastRow);

    const int row = appendEmptyRow(list);
    for (int c = 0; c < 5; ++c) writeCell(list, row, c, settled->newRow[std::size_t(c)]);
    writeCell(list, row, 5, toGbk(summaryLabel_->text()));
    setCurrentRow(list, row);
    scrollRowIntoView(list, row);
    focusTable(list);

    writePart(*counterStatusBar_, 1, settled->handsText);
    writePart(*counterStatusBar_, counterPart, settled->winnerCounterText);
    emit rowAppended(row);
}

void MainWindow::onRecount() {
    using namespace message_style;
    const MessageResult answer = showMessage(QStringLiteral(u"您确定要重新记数吗！"),
                                             kOkCancel | kIconQuestion,
                                             QStringLiteral(u"温馨提示"));
    if (answer == MessageResult::Cancel) return;
    TallyList& list = *tallyList_;
    if (countRows(list) <= 0) return;

    const int row = appendEmptyRow(list);
    for (int c = 0; c < 5; ++c) writeCell(list, row, c, "0");
    writeCell(list, row, 5, toGbk(QStringLiteral(u"重新计数！")));
    setCurrentRow(list, row);
    scrollRowIntoView(list, row);
    focusTable(list);
    writePart(*counterStatusBar_, 1, "0");
    emit rowAppended(row);
}

void MainWindow::onTableRightPress(int /*x*/, int /*y*/, int /*keyMask*/) {
    // The menu's commands are queued (see buildFunctionMenu), so they run
    // after the press has gone on to the list and selected the row under it.
    functionMenu_->exec(QCursor::pos() + QPoint(3, 3));
}

void MainWindow::onDeleteCurrent() {
    TallyList& list = *tallyList_;
    int row = currentRow(list);
    const int deleted = row;
    deleteRow(list, row);
    if (row == countRows(list)) row -= 1;
    setCurrentRow(list, row);
    scrollRowIntoView(list, row);
    if (deleted >= 0) emit rowDeleted(deleted);
}

void MainWindow::onDeleteAll() {
    deleteAllRows(*tallyList_);
    resetCounters();
    emit allRowsDeleted();
}

void MainWindow::onExit() { QCoreApplication::exit(0); }

}  // namespace suanpan
