#include "history.hpp"

namespace suanpan {

LedgerCommand::LedgerCommand(Evening& evening, LedgerChange change)
    : evening_(evening), change_(std::move(change)) {
    setText(commandName(change_));
}

void LedgerCommand::redo() { change_.apply(evening_); }

void LedgerCommand::undo() { change_.revert(evening_); }

History::History(Evening& evening, QObject* parent) : QObject(parent), evening_(evening) {}

History::~History() = default;

LedgerCommand* History::nextUndo() const {
    const int at = stack_.index() - 1;
    return at >= 0 ? static_cast<LedgerCommand*>(const_cast<QUndoCommand*>(stack_.command(at)))
                   : nullptr;
}

LedgerCommand* History::nextRedo() const {
    const int at = stack_.index();
    return at < stack_.count()
               ? static_cast<LedgerCommand*>(const_cast<QUndoCommand*>(stack_.command(at)))
               : nullptr;
}

LedgerCommand& History::perform(LedgerChange change) {
    auto* command = new LedgerCommand(evening_, std::move(change));
    stack_.push(command);  // applies it
    emit performed(*command);
    return *command;
}

bool History::undo() {
    LedgerCommand* command = nextUndo();
    if (command == nullptr) return false;
    stack_.undo();
    emit undone(*command);
    return true;
}

bool History::redo() {
    LedgerCommand* command = nextRedo();
    if (command == nullptr) return false;
    stack_.redo();
    emit redone(*command);
    return true;
}

void History::clear() { stack_.clear(); }

}  // namespace suanpan
