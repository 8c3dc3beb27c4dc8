#include "journal_replay.hpp"

namespace suanpan {

bool replayJournal(std::vector<JournalEntry>& journal, Evening& evening, History& history) {
    for (JournalEntry& entry : journal) {
        LedgerChange change;
        switch (entry.command) {
            case JournalCommand::Carried:
                evening.appendRows(std::move(entry.rows));
                if (entry.after) evening.setLedger(*entry.after);
                history.clear();  // nothing before it to undo
                continue;
            case JournalCommand::Undo:
            case JournalCommand::Redo: {
                const bool undo = entry.command == JournalCommand::Undo;
                const LedgerCommand* next = undo ? history.nextUndo() : history.nextRedo();
                if (next == nullptr || next->journalId != entry.target) return false;
                if (undo) {
                    history.undo();
                } else {
                    history.redo();
                }
                continue;
            }
            case JournalCommand::Paid:
                evening.setPaid({entry.seat, entry.payee, entry.amount},
                                entry.value == QStringLiteral("1"));
                continue;
            case JournalCommand::Hand:
            case JournalCommand::Reset:
                if (entry.rows.size() != 1) return false;
                change.kind = entry.command == JournalCommand::Hand ? LedgerCommandKind::Hand
                                                                     : LedgerCommandKind::Reset;
                change.seat = entry.seat;
                change.hu = entry.hu;
                change.row = evening.rowCount();
                change.held = std::move(entry.rows);
                break;
            case JournalCommand::Delete:
                if (entry.row < 0 || entry.row >= evening.rowCount()) return false;
                change.kind = LedgerCommandKind::DeleteCurrent;
                change.row = entry.row;
                break;
            case JournalCommand::DeleteAll:
                change.kind = LedgerCommandKind::DeleteAll;
                break;
            case JournalCommand::Setting:
            case JournalCommand::Mode:
            case JournalCommand::Name:
                continue;  // the evening's own row keeps where they ended
        }
        if (!entry.after) return false;
        evening.setSelected(entry.selectedBefore);
        change.before = evening.ledger();
        change.after = *entry.after;
        history.perform(std::move(change)).journalId = entry.id;
    }
    return true;
}

}  // namespace suanpan
