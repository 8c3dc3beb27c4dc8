// The ledger commands of the evening, kept for undo and redo: every command
// the user makes is performed through here, on Qt's undo stack, with no
// limit to how far back undo goes.
#pragma once

#include <QObject>
#include <QUndoCommand>
#include <QUndoStack>
#include <cstdint>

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
    Evening& evening_;
    LedgerChange change_;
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

signals:
    // After the evening has changed.
    void performed(LedgerCommand& command);
    void undone(LedgerCommand& command);
    void redone(LedgerCommand& command);

private:
    Evening& evening_;
    QUndoStack stack_;
};

}  // namespace suanpan
