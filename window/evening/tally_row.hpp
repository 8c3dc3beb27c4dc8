// A row of the tally table, and where its texts and the counters sit.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tally/settlement.hpp"

namespace suanpan {

// Columns: 序号, the four seats' balances, 备注.
inline constexpr int kColumnCount = 6;
inline constexpr int kNumberColumn = 0;
inline constexpr int kNoteColumn = 5;
// Seats count from 1 (甲方) to 4 (丁方), as their balance columns do.
constexpr int balanceColumn(int seat) { return seat; }

// The status bar's eleven parts: the counters sit in parts 1 (the hands)
// and 2 × seat + 1 (a seat's wins); the others hold fixed captions.
inline constexpr int kStatusPartCount = 11;
inline constexpr int kHandsPart = 1;
constexpr int winsPart(int seat) { return 2 * seat + 1; }
inline constexpr std::array<int, 5> kCounterParts = {kHandsPart, winsPart(1), winsPart(2),
                                                     winsPart(3), winsPart(4)};
constexpr bool isCounterPart(int part) { return part >= 1 && part <= 9 && part % 2 == 1; }

// The six cells as shown (GBK), and whether the row is a reset row
// (重新计数), after which every balance starts again from zero.
struct TallyRow {
    tally::TallyRow cells;
    bool reset = false;

    bool operator==(const TallyRow&) const = default;
};

// Rows each in an allocation of their own: a table filled from such a list
// takes the rows over without copying a cell.
using RowList = std::vector<std::unique_ptr<TallyRow>>;

}  // namespace suanpan
