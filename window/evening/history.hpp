// The ledger commands of the evening, kept for undo and redo: every command
// the user makes is performed through here, on Qt's undo stack, with no
// limit to how far back undo goes.
#pragma once

#include <QObject>
#include <QUndoCommand>
#include <QUndoStack>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ledger_commands.hpp"

namespace suanpan {

class LedgerCommand final : public QUndoCommand {
public:
    LedgerCommand(Evening& evening, LedgerChange change);
    void redo() override;
    void undo() override;
    const LedgerChange& change() const { return change_; }

    // The journal entry that keeps the command (0: none yet), for the
    // entries of its undo and redo to name.
    std::int64_t journalId = 0;

private:
    friend class History;
    Evening* evening_;
    LedgerChange change_;
    // Set while an undo stack takes the command over as it stands: its
    // change is already applied, or already reverted.
    bool inert_ = false;
};

// Ledger commands made outside an undo stack, on any thread: what a
// journal's replay makes, for a History to take over. The first `done` are
// applied; the ones after them were undone and can be redone.
struct CommandList {
    std::vector<std::unique_ptr<LedgerCommand>> commands;
    std::size_t done = 0;

    LedgerCommand* nextUndo() const { return done > 0 ? commands[done - 1].get() : nullptr; }
    LedgerCommand* nextRedo() const {
        return done < commands.size() ? commands[done].get() : nullptr;
    }
    // Applies the change to `evening`; the commands that could have been
    // redone are dropped.
    LedgerCommand& perform(Evening& evening, LedgerChange change);
    // Only with a command to undo, or to redo.
    void undo() { commands[--done]->undo(); }
    void redo() { commands[done++]->redo(); }
    void clear() {
        commands.clear();
        done = 0;
    }
};

class History : public QObject {
    Q_OBJECT
public:
    explicit History(Evening& evening, QObject* parent = nullptr);
    ~History() override;

    Evening& evening() { return evening_; }
    QUndoStack& stack() { return stack_; }
    // The command that undo would undo, and the one that redo would redo.
    LedgerCommand* nextUndo() const;
    LedgerCommand* nextRedo() const;

    // Applies the command and keeps it: a command made after an undo drops
    // the commands that could have been redone.
    LedgerCommand& perform(LedgerChange change);
    // False when there is nothing to undo, or to redo.
    bool undo();
    bool redo();
    // Forgets every command; the evening stays as it is.
    void clear();
    // Takes over the commands in place of its own, the evening already as
    // they left it: the list's commands change this history's evening from
    // now on.
    void adopt(CommandList list);

signals:
    // After the evening has changed.
    void performed(LedgerCommand& command);
    void undone(LedgerCommand& command);
    void redone(LedgerCommand& command);

private:
    LedgerCommand* commandAt(int at) const;  // none outside the stack

    Evening& evening_;
    QUndoStack stack_;
};

}  // namespace suanpan
