// The ledger commands as operations on the evening: a won hand, a reset row
// (重新计数), 删除当前 and 删除全部. Each is worked out from the evening as it
// stands into a LedgerChange, which applies the command and reverts it,
// texts and all; the window asks the questions and the prompt around them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "evening.hpp"

namespace suanpan {

enum class LedgerCommandKind { Hand, Reset, DeleteCurrent, DeleteAll };

using SharedLedger = std::shared_ptr<const LedgerState>;

struct LedgerChange {
    LedgerCommandKind kind = LedgerCommandKind::Hand;
    int seat = 0;         // a hand's winning seat
    std::int32_t hu = 0;  // a hand's hu, as typed
    int row = -1;         // the row appended, or the row 删除当前 takes
    // The account line, counters and selection before and after; a state
    // is shared by the commands that meet at it (one command's after, the
    // next one's before).
    SharedLedger before, after;
    // The rows that the change holds while they are not in the evening: the
    // row to append while it is not applied, the rows taken while it is.
    RowList held;

    // Turns the evening as it was before the command into what the command
    // left, and back. Each is only ever called on the state the other left.
    void apply(Evening& evening);
    void revert(Evening& evening);
};

// A hand won by `seat` with `hu` total hu, settled with the evening's
// settings, mode, last row and counters; none when the hu is short of the
// threshold. The step is the one given: the hand reads it when it begins,
// before the prompt for the hu (whose opening takes the focus from the step
// box, which then tidies its text), and the other settings after.
std::optional<LedgerChange> wonHand(const Evening& evening, int seat, std::int32_t hu,
                                    const QString& step);
// A reset row; none on an empty table.
std::optional<LedgerChange> recount(const Evening& evening);
// Takes the selected row; none when no row is selected.
std::optional<LedgerChange> deleteCurrent(const Evening& evening);
// Takes every row and puts the counters back to "0"; none when that would
// change nothing.
std::optional<LedgerChange> deleteAll(const Evening& evening);

// What the command is called where the user picks it: "甲方胡牌" …
// "丁方胡牌", "重新计数", "删除当前", "删除全部".
QString commandName(const LedgerChange& change);

// The texts of a reset row.
TallyRow resetRow();

// The account line, counters and selection of a table with nothing counted,
// as a new evening and 删除全部 leave them: no account line, each counter
// "0", no row selected.
LedgerState clearedLedger();

}  // namespace suanpan
