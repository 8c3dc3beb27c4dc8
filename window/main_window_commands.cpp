// What the won buttons, the recount button, the table's pop-up menu and the
// undo and redo keys do: the questions and the prompt around the ledger
// commands, which change the evening (evening/ledger_commands.hpp) through
// its history, so that each can be undone.
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

#include "book/book_window.hpp"
#include "dialogs/message_box.hpp"
#include "dialogs/prompt_dialog.hpp"
#include "main_window.hpp"
#include "table/table_ops.hpp"
#include "table/tally_list.hpp"
#include "text/gbk.hpp"

namespace suanpan {

void MainWindow::onSeatWon(int seat) {
    const std::string seatTitle = evening_->columnHeading(balanceColumn(seat));
    const QString step = evening_->setting(Setting::Step);
    const PromptResult typed = promptInteger(
        this, QStringLiteral(u"请输入[") + fromGbk(seatTitle) + QStringLiteral(u"]总胡数..."),
        QStringLiteral(u"请输入总胡数"), evening_->setting(Setting::Threshold));
    if (!typed.confirmed) return;

    std::optional<LedgerChange> hand = wonHand(*evening_, seat, typed.value, step);
    if (!hand) {
        showMessage(QStringLiteral(u"老大好像你的胡数不够，不能胡牌！"), message_style::kOk);
        return;
    }
    history_->perform(std::move(*hand));
    scrollToSelected();
    focusTable(*tallyList_);
}

void MainWindow::onRecount() {
    using namespace message_style;
    const MessageResult answer =
        showMessage(QStringLiteral(u"您确定要重新记数吗！"), kOkCancel | kIconQuestion,
                    QStringLiteral(u"温馨提示"));
    if (answer == MessageResult::Cancel) return;
    std::optional<LedgerChange> reset = recount(*evening_);
    if (!reset) return;  // an empty table gets no reset row
    history_->perform(std::move(*reset));
    scrollToSelected();
    focusTable(*tallyList_);
}

void MainWindow::onTableRightPress(int /*x*/, int /*y*/, int /*keyMask*/) {
    // The menu's commands are queued (see buildFunctionMenu), so they run
    // after the press has gone on to the list and selected the row under it.
    functionMenu_->exec(QCursor::pos() + QPoint(3, 3));
}

void MainWindow::onDeleteCurrent() {
    std::optional<LedgerChange> deletion = deleteCurrent(*evening_);
    if (!deletion) return;  // nothing selected
    history_->perform(std::move(*deletion));
    scrollToSelected();
}

void MainWindow::onDeleteAll() {
    if (std::optional<LedgerChange> deletion = deleteAll(*evening_)) {
        history_->perform(std::move(*deletion));
    }
}

void MainWindow::onExit() { QCoreApplication::exit(0); }

void MainWindow::onUndo() {
    if (history_->undo()) scrollToSelected();
}

void MainWindow::onRedo() {
    if (history_->redo()) scrollToSelected();
}

BookWindow* MainWindow::bookWindow() const { return book_.data(); }

void MainWindow::onOpenBook() {
    if (book_ == nullptr) book_ = new BookWindow(*evening_, keeper_, this);
    book_->open();
}

void MainWindow::scrollToSelected() { scrollRowIntoView(*tallyList_, evening_->selected()); }

}  // namespace suanpan
