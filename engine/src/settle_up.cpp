#include "tally/settle_up.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "tally/number_parse.hpp"

namespace tally {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number as written: its digits without the point, and the power of ten
// of the last of them.
struct DecimalText {
    bool negative = false;
    std::string digits;
    std::int64_t lastDigitPower = 0;
    std::size_t end = 0;  // where the number ends in the folded text
};

// The longest number at the start of a folded text, in parseNumber's
// grammar; false when there is none.
bool readDecimal(std::string_view text, DecimalText& out) {
    std::size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || (text[p] >= 0x09 && text[p] <= 0x0D))) ++p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) out.negative = text[p++] == '-';
    std::int64_t fractionDigits = 0;
    while (p < text.size() && isDigit(text[p])) out.digits += text[p++];
    if (p < text.size() && text[p] == '.') {
        ++p;
        for (; p < text.size() && isDigit(text[p]); ++p, ++fractionDigits) out.digits += text[p];
    }
    if (out.digits.empty()) return false;
    out.end = p;

    // An exponent counts only when complete. Its magnitude is capped far
    // beyond anything that matters, which keeps the sums below in range.
    std::int64_t exponent = 0;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E' || text[p] == 'd' || text[p] == 'D')) {
        std::size_t q = p + 1;
        bool negative = false;
        if (q < text.size() && (text[q] == '+' || text[q] == '-')) negative = text[q++] == '-';
        if (q < text.size() && isDigit(text[q])) {
            for (; q < text.size() && isDigit(text[q]); ++q)
                if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[q] - '0');
            if (negative) exponent = -exponent;
            out.end = q;
        }
    }
    out.lastDigitPower = exponent - fractionDigits;
    return true;
}

// Whole 分 from the digits, rounded half away from zero; false beyond
// kMaxFen.
bool fenOf(const DecimalText& number, std::int64_t& fen) {
    std::string_view digits = number.digits;
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    // digits × 10^shift 分, every digit from here on significant.
    const std::int64_t shift = number.lastDigitPower + 2;
    const auto count = static_cast<std::int64_t>(digits.size());
    const std::int64_t wholeDigits = count + shift;  // digits before the 分 point
    if (digits.empty() || wholeDigits < 0) {
        fen = 0;  // below half a 分 (or zero)
        return true;
    }
    if (wholeDigits > 18) return false;
    std::int64_t magnitude = 0;
    for (std::int64_t i = 0; i < wholeDigits; ++i)
        magnitude = magnitude * 10 + (i < count ? digits[static_cast<std::size_t>(i)] - '0' : 0);
    if (wholeDigits < count && digits[static_cast<std::size_t>(wholeDigits)] >= '5') ++magnitude;
    if (magnitude > kMaxFen) return false;
    fen = number.negative ? -magnitude : magnitude;
    return true;
}

// A partition of the seats with a non-zero remainder into groups that each
// add up to zero: for every seat (by index), its group.
using Grouping = std::array<int, 4>;

struct PartitionSearch {
    std::span<const std::int64_t> amounts;  // all non-zero
    Grouping current{};
    Grouping best{};
    int bestGroups = 0;
    bool found = false;

    // Whether `a` comes before `b` in dictionary order of their groups (each
    // as its seats in order, the groups in order of their lowest seat). Both
    // number their groups in that order, so the groups' member lists compare
    // position by position.
    bool before(const Grouping& a, const Grouping& b, int groups) const {
        for (int g = 0; g < groups; ++g) {
            std::array<std::size_t, 4> ma{}, mb{};
            std::size_t na = 0, nb = 0;
            for (std::size_t i = 0; i < amounts.size(); ++i) {
                if (a[i] == g) ma[na++] = i;
                if (b[i] == g) mb[nb++] = i;
            }
            if (std::lexicographical_compare(ma.begin(), ma.begin() + na, mb.begin(),
                                             mb.begin() + nb))
                return true;
            if (std::lexicographical_compare(mb.begin(), mb.begin() + nb, ma.begin(),
                                             ma.begin() + na))
                return false;
        }
        return false;
    }

    // Every assignment of seats `next` on to groups, each seat joining an
    // existing group or opening the next one.
    void search(std::size_t next, int groups) {
        if (next == amounts.size()) {
            std::array<std::int64_t, 4> sums{};
            for (std::size_t i = 0; i < amounts.size(); ++i) sums[current[i]] += amounts[i];
            for (int g = 0; g < groups; ++g)
                if (sums[g] != 0) return;
            if (!found || groups > bestGroups ||
                (groups == bestGroups && before(current, best, groups))) {
                best = current;
                bestGroups = groups;
                found = true;
            }
            return;
        }
        for (int g = 0; g <= groups; ++g) {
            current[next] = g;
            search(next + 1, std::max(groups, g + 1));
        }
    }
};

}  // namespace

FenReading balanceInFen(std::string_view text) {
    const std::string folded = foldFullWidth(text);
    DecimalText number;
    if (!readDecimal(folded, number)) return {};
    const std::string_view rest = std::string_view(folded).substr(number.end);
    if (rest.starts_with('#'))
        return {rest.starts_with("#INF") ? BalanceFault::Infinite : BalanceFault::NotANumber, 0};
    FenReading reading;
    if (!fenOf(number, reading.fen)) reading.fault = BalanceFault::OutOfRange;
    return reading;
}

std::string formatFen(std::int64_t fen) {
    const std::uint64_t magnitude =
        fen < 0 ? 0 - static_cast<std::uint64_t>(fen) : static_cast<std::uint64_t>(fen);
    std::string text = fen < 0 ? "-" : "";
    text += std::to_string(magnitude / 100);
    const auto cents = static_cast<unsigned>(magnitude % 100);
    if (cents != 0) {
        text += '.';
        text += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
    }
    return text;
}

SettleUpOutcome settleUp(std::span<const SeatBalanceText> given) {
    std::vector<SeatBalanceText> seats(given.begin(), given.end());
    std::sort(seats.begin(), seats.end(),
              [](const SeatBalanceText& a, const SeatBalanceText& b) { return a.seat < b.seat; });
    for (std::size_t i = 0; i < seats.size(); ++i) {
        if (seats[i].seat < 1 || seats[i].seat > 4 || (i > 0 && seats[i].seat == seats[i - 1].seat))
            throw std::invalid_argument("settleUp: each seat 1 to 4 at most once");
    }

    SettleUpPlan plan;
    for (const SeatBalanceText& s : seats) {
        const FenReading reading = balanceInFen(s.text);
        if (reading.fault != BalanceFault::None) return NoPlan{s.seat, reading.fault};
        plan.seats.push_back({s.seat, reading.fen, 0});
        plan.difference += reading.fen;
    }

    // The difference stays with the largest balances on its side.
    std::vector<SeatSettlement*> side;
    for (SeatSettlement& s : plan.seats)
        if ((s.balance > 0 && plan.difference > 0) || (s.balance < 0 && plan.difference < 0))
            side.push_back(&s);
    std::stable_sort(side.begin(), side.end(),
                     [](const SeatSettlement* a, const SeatSettlement* b) {
                         return (a->balance < 0 ? -a->balance : a->balance) >
                                (b->balance < 0 ? -b->balance : b->balance);
                     });
    std::int64_t left = plan.difference;
    for (SeatSettlement* s : side) {
        s->unsettled =
            plan.difference > 0 ? std::min(left, s->balance) : std::max(left, s->balance);
        left -= s->unsettled;
    }

    // The seats with something to settle, and their best grouping.
    std::array<std::int64_t, 4> amounts{};
    std::array<SeatIndex, 4> who{};
    std::size_t n = 0;
    for (const SeatSettlement& s : plan.seats) {
        if (s.balance != s.unsettled) {
            amounts[n] = s.balance - s.unsettled;
            who[n++] = s.seat;
        }
    }
    PartitionSearch partitions{std::span<const std::int64_t>(amounts.data(), n)};
    partitions.search(0, 0);

    for (int g = 0; g < partitions.bestGroups; ++g) {
        // Debtor and creditor of the largest amounts, the lower seat on a tie.
        const auto largest = [&](int sign) {
            std::size_t pick = n;
            for (std::size_t i = 0; i < n; ++i) {
                if (partitions.best[i] != g || amounts[i] * sign <= 0) continue;
                if (pick == n || amounts[i] * sign > amounts[pick] * sign) pick = i;
            }
            return pick;
        };
        for (;;) {
            const std::size_t debtor = largest(-1);
            const std::size_t creditor = largest(1);
            if (debtor == n || creditor == n) break;
            const std::int64_t fen = std::min(-amounts[debtor], amounts[creditor]);
            plan.transfers.push_back({who[debtor], who[creditor], fen});
            amounts[debtor] += fen;
            amounts[creditor] -= fen;
        }
    }
    std::sort(plan.transfers.begin(), plan.transfers.end(),
              [](const Transfer& a, const Transfer& b) {
                  return a.payer != b.payer ? a.payer < b.payer : a.payee < b.payee;
              });
    return plan;
}

}  // namespace tally
