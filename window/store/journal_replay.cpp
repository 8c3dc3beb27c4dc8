/*
 * Replays journal entries onto an Evening and a CommandList. Ledger entries become LedgerChanges
 * performed through the CommandList, so rows and the undo history come out as they were when the
 * commands first ran. Undo and redo entries are checked against the next command and then applied
 * to the list. Carried entries bring rows in and clear the history, and paid ticks are set
 * directly. replayJournal feeds a whole vector to one JournalReplay and stops at the first entry
 * that does not follow.
 */
#include "journal_replay.hpp"

namespace suanpan {

bool JournalReplay::add(JournalEntry& entry) {
    LedgerChange change;
    switch (entry.command) {
        case JournalCommand::Carried:
            evening_.appendRows(std::move(entry.rows));
            if (entry.after) evening_.setLedger(*entry.after);
            commands_.clear();  // nothing before it to undo
            return true;
        case JournalCommand::Undo:
        case JournalCommand::Redo: {
            const bool undo = entry.command == JournalCommand::Undo;
            // The target must be the journalId of the command the list would undo or redo next.
            // For example, undoing id 7 while id 9 was the last done returns false.
            const LedgerCommand* next = undo ? commands_.nextUndo() : commands_.nextRedo();
            if (next == nullptr || next->journalId != entry.target) return false;
            if (undo) {
                commands_.undo();
            } else {
                commands_.redo();
            }
            return true;
        }
        case JournalCommand::Paid:
            evening_.setPaid({entry.seat, entry.payee, entry.amount},
                             entry.value == QStringLiteral("1"));
            return true;
        case JournalCommand::Hand:
        case JournalCommand::Reset:
            if (entry.rows.size() != 1) return false;
            change.kind = entry.command == JournalCommand::Hand ? LedgerCommandKind::Hand
                                                                : LedgerCommandKind::Reset;
            change.seat = entry.seat;
            change.hu = entry.hu;
            // A new hand or reset row goes at the end: with 12 rows, change.row is 12.
            change.row = evening_.rowCount();
            change.held = std::move(entry.rows);
            break;
        case JournalCommand::Delete:
            // The row to delete must exist among the rows replayed so far.
            if (entry.row < 0 || entry.row >= evening_.rowCount()) return false;
            change.kind = LedgerCommandKind::DeleteCurrent;
            change.row = entry.row;
            break;
        case JournalCommand::DeleteAll: change.kind = LedgerCommandKind::DeleteAll; break;
        case JournalCommand::Setting:
        case JournalCommand::Mode:
        case JournalCommand::Name: return true;  // the evening's own row keeps where they ended
    }
    // Every ledger kind needs the state it left behind.
    if (!entry.after) return false;
    // The selection is put back to where it stood before the command, so the before-state matches
    // the one the command first saw.
    evening_.setSelected(entry.selectedBefore);
    // The state the last command left is this one's before, shared, unless
    // the selection moved in between.
    const LedgerCommand* last = commands_.nextUndo();
    if (last != nullptr && *last->change().after == evening_.ledger()) {
        change.before = last->change().after;
    } else {
        change.before = std::make_shared<const LedgerState>(evening_.ledger());
    }
    change.after = std::make_shared<const LedgerState>(std::move(*entry.after));
    // The entry's id goes on the command, so later undo and redo entries can find it.
    commands_.perform(evening_, std::move(change)).journalId = entry.id;
    return true;
}

// The commands live only in this function and are dropped when it returns.
bool replayJournal(std::vector<JournalEntry>& journal, Evening& evening) {
    CommandList commands;
    JournalReplay replay(evening, commands);
    for (JournalEntry& entry : journal) {
        if (!replay.add(entry)) return false;
    }
    return true;
}

}  // namespace suanpan
