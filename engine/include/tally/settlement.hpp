// Settlement of one won hand: from the texts of the window to the texts to
// write back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace tally {

// 1 to 4: the seats 甲方, 乙方, 丙方, 丁方 and their balance columns.
using SeatIndex = int;

// The value of each mode is its number of opponents.
enum class PlayerMode : int { TwoPlayers = 1, ThreePlayers = 2, FourPlayers = 3 };

constexpr int opponentCount(PlayerMode mode) { return static_cast<int>(mode); }

// The three settings as typed (GBK), read afresh for every hand.
struct SettlementSettings {
    std::string threshold = "6";
    std::string step = "3";
    std::string unitPrice = "0.5";
};

// Cells 0 to 4 of the table's last row (row number and four balances).
using LastRowCells = std::array<std::string, 5>;
// The six cells of a row: number, four balances, the hand's account line.
using TallyRow = std::array<std::string, 6>;

struct Refused {};

struct Settled {
    float perLoserPayment = 0;  // what each other seat in play pays
    double totalReceived = 0;   // what the winner receives
    std::string handSummary;    // e.g. "甲方胡06胡,每人出:0.5元,共收:1.5元"
    TallyRow newRow;
    std::string handsText;          // new total-hands counter
    std::string winnerCounterText;  // new win counter of the winning seat
};

using SettlementOutcome = std::variant<Refused, Settled>;

// Settles a hand won by `seat` with `hu` total hu. `lastRow` holds five
// empty texts when the table has no row; `rowCount` is the number of rows
// before the new one.
SettlementOutcome settleHand(SeatIndex seat, PlayerMode mode, const SettlementSettings& settings,
                             std::int32_t hu, const std::string& seatTitle,
                             const LastRowCells& lastRow, int rowCount,
                             const std::string& winnerCounter);

// The step setting as a whole number: parsed, truncated toward zero to 64
// bits, low 32 bits kept.
std::int32_t stepFromText(const std::string& text);

}  // namespace tally
