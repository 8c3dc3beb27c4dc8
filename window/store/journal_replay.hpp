// An evening made again from its journal: the table it shows is what the
// journal adds up to, no row's texts recomputed.
#pragma once

#include <vector>

#include "evening/history.hpp"
#include "tally_store.hpp"

namespace suanpan {

// Makes the evening (with no rows) what the entries add up to, an entry at
// a time, in the journal's order: the rows they added and took, the account
// line and counters each ledger command left, its commands in `commands`
// ready to be undone, and the 已付 ticks. The entries' rows go into the
// evening. The settings, the mode, the names and the selected row are where
// the evening's own row says they ended, not replayed here. Nothing here
// needs the application's thread.
class JournalReplay {
public:
    JournalReplay(Evening& evening, CommandList& commands)
        : evening_(evening), commands_(commands) {}

    // False when the entry does not follow from those before it (an undo of
    // a command that is not the last one done, a row that is not there);
    // the journal then does not add up.
    bool add(JournalEntry& entry);

private:
    Evening& evening_;
    CommandList& commands_;
};

// A whole journal at once, its commands not kept; false when it does not
// add up.
bool replayJournal(std::vector<JournalEntry>& journal, Evening& evening);

}  // namespace suanpan
