// An evening made again from its journal: the table it shows is what the
// journal adds up to, no row's texts recomputed.
#pragma once

#include <vector>

#include "evening/history.hpp"
#include "tally_store.hpp"

namespace suanpan {

// Makes the evening (with no rows) what the entries add up to: the rows
// they added and took, the account line and counters each ledger command
// left, its commands in `history` ready to be undone, and the 已付 ticks.
// The entries' rows go into the evening. False when the journal does not
// add up (an undo of a command that is not the last one done, a row that is
// not there). The settings, the mode, the names and the selected row are
// where the evening's own row says they ended, not replayed here.
bool replayJournal(std::vector<JournalEntry>& journal, Evening& evening, History& history);

}  // namespace suanpan
