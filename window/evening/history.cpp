/*
 * Wraps each ledger change as an undoable command, either on a QUndoStack or in a CommandList
 * built off the stack, and lets a History take such a list over. Each command applies or reverts
 * its change on the evening it points at. The inert flag lets a stack receive commands whose
 * effect is already in place.
 */
#include "history.hpp"

namespace suanpan {

LedgerCommand::LedgerCommand(Evening& evening, LedgerChange change)
    : evening_(&evening), change_(std::move(change)) {
    setText(commandName(change_));
}

void LedgerCommand::redo() {
    if (!inert_) change_.apply(*evening_);
}

void LedgerCommand::undo() {
    if (!inert_) change_.revert(*evening_);
}

LedgerCommand& CommandList::perform(Evening& evening, LedgerChange change) {
    // Drops the commands past done, the ones that could have been redone, before the new one is
    // appended.
    commands.resize(done);
    auto& command =
        *commands.emplace_back(std::make_unique<LedgerCommand>(evening, std::move(change)));
    command.redo();
    ++done;
    return command;
}

History::History(Evening& evening, QObject* parent) : QObject(parent), evening_(evening) {}

History::~History() = default;

// The cast holds because History pushes only LedgerCommand objects; the stack hands out const
// pointers.
LedgerCommand* History::commandAt(int at) const {
    // Only ledger commands are pushed.
    return at >= 0 && at < stack_.count()
               ? static_cast<LedgerCommand*>(const_cast<QUndoCommand*>(stack_.command(at)))
               : nullptr;
}

LedgerCommand* History::nextUndo() const { return commandAt(stack_.index() - 1); }

LedgerCommand* History::nextRedo() const { return commandAt(stack_.index()); }

LedgerCommand& History::perform(LedgerChange change) {
    auto* command = new LedgerCommand(evening_, std::move(change));
    stack_.push(command);  // applies it
    emit performed(*command);
    return *command;
}

bool History::undo() {
    // The command is read before the stack moves, so the signal names the one undone.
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

void History::adopt(CommandList list) {
    stack_.clear();
    // Pushed and brought back to where undo had reached with no change
    // made again: the stack calls redo on each push, and undo on each
    // command above the index.
    for (auto& command : list.commands) {
        // Each command is pointed at this history's evening, in place of the one it was made for.
        command->evening_ = &evening_;
        command->inert_ = true;
        stack_.push(command.release());
    }
    stack_.setIndex(int(list.done));
    // The commands become live only after the stack has settled, so later undo and redo change the
    // evening.
    for (int i = 0; i < stack_.count(); ++i) commandAt(i)->inert_ = false;
}

}  // namespace suanpan
