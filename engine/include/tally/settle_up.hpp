// Who pays whom at the end of an evening: the seats' balances in whole 分
// and the fewest transfers that settle them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tally/settlement.hpp"

namespace tally {

// Why a balance text gives no amount of money.
enum class BalanceFault {
    None,
    Infinite,    // "1.#INF", "-1.#INF"
    NotANumber,  // "-1.#IND", "1.#QNAN", "1.#SNAN", any other number followed by "#"
    OutOfRange,  // a finite number of 10^18 分 or more (10^16 元): see kMaxFen
};

// The largest amount taken, in 分. Four of them still add up within 64
// bits, so every sum the plan forms is exact.
inline constexpr std::int64_t kMaxFen = 999'999'999'999'999'999;

struct FenReading {
    BalanceFault fault = BalanceFault::None;
    std::int64_t fen = 0;  // 0 when there is a fault
};

// A balance text (GBK, as the table shows it) in whole 分, rounded half away
// from zero on its decimal digits exactly: "0.125" gives 13, "-0.125" -13,
// "2.675" 268. The text is read as parseNumber reads it (full-width
// characters folded, leading blanks skipped, the longest number at the start,
// "d" and "D" also marking an exponent, a text without a number giving 0);
// a number followed at once by "#" is one of the texts that formatNumber
// writes for an infinity ("#INF") or a NaN (anything else).
FenReading balanceInFen(std::string_view text);

// The shortest decimal of an amount in 分, in 元: 1250 gives "12.5", 300
// "3", 35 "0.35", 5 "0.05", -35 "-0.35".
std::string formatFen(std::int64_t fen);

// One seat in play and its balance text: positive when the seat is owed
// money, negative when it owes.
struct SeatBalanceText {
    SeatIndex seat;  // 1 to 4
    std::string_view text;
};

struct Transfer {
    SeatIndex payer;
    SeatIndex payee;
    std::int64_t fen;  // > 0
    friend bool operator==(const Transfer&, const Transfer&) = default;
};

struct SeatSettlement {
    SeatIndex seat;
    std::int64_t balance;    // the balance in 分
    std::int64_t unsettled;  // the part of the difference left with this seat
    friend bool operator==(const SeatSettlement&, const SeatSettlement&) = default;
};

// The plan. For every seat, what it receives less what it pays equals
// balance - unsettled.
//
// The difference (差额) is the sum of the rounded balances; it is not zero
// when the table's balances do not add up. It stays with the seats on its
// side (the creditors when it is positive, the debtors when negative): the
// one of largest magnitude first, ties to the lower seat, as much as its
// balance holds, then the next. Usually one seat carries it all; no seat's
// balance changes sign by it, and no transfer carries it.
//
// The transfers are the fewest that settle what is left: the number of
// seats with a non-zero remainder, less the largest number of disjoint groups
// of them that each add up to zero. The groups are those of the partition,
// among all with the most groups, whose groups (each as its seats in order,
// the groups in order of their lowest seat) come first in dictionary order:
// 1 pairs with the lowest seat it can. Within a group, the debtor who owes
// most pays the creditor who is owed most, ties to the lower seat, as much as
// the smaller of the two; then again, until the group is settled. The
// transfers are listed by payer seat, then payee seat (no pair repeats).
struct SettleUpPlan {
    std::vector<SeatSettlement> seats;  // the seats given, in seat order
    std::vector<Transfer> transfers;
    std::int64_t difference = 0;  // 差额, in 分
    friend bool operator==(const SettleUpPlan&, const SettleUpPlan&) = default;
};

// No plan: a balance is not a finite amount. The lowest such seat, and why.
struct NoPlan {
    SeatIndex seat;
    BalanceFault fault;
    friend bool operator==(const NoPlan&, const NoPlan&) = default;
};

using SettleUpOutcome = std::variant<NoPlan, SettleUpPlan>;

// The plan for the seats in play, given in any order, each seat (1 to 4) at
// most once; throws std::invalid_argument otherwise.
SettleUpOutcome settleUp(std::span<const SeatBalanceText> seats);

}  // namespace tally
