/*
 * Tests the settle-up engine through its three entry points. balanceInFen reads a decimal balance
 * text into whole fen, or reports a fault. formatFen writes fen back as the shortest text in yuan.
 * settleUp takes the balances of seats 1 to 4 and returns either a SettleUpPlan (transfers, the
 * uncovered difference and each seat's unsettled share) or a NoPlan naming a faulty seat. Table
 * cases pin the rounding, the accepted number grammar and chosen plans. The last test walks every
 * balance from -6 to 6 fen on every choice of seats and checks each plan against a brute-force
 * minimum of transfers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "gbk_table.hpp"
#include "tally/settle_up.hpp"

namespace tally {

// Lives in namespace tally so googletest finds it by argument-dependent lookup and prints a failed
// Transfer comparison as payer->payee:fen instead of raw bytes.
void PrintTo(const Transfer& t, std::ostream* os) {
    *os << t.payer << "->" << t.payee << ":" << t.fen;
}
void PrintTo(const SeatSettlement& s, std::ostream* os) {
    *os << "seat " << s.seat << " " << s.balance << " unsettled " << s.unsettled;
}

}  // namespace tally

namespace {

using tally::BalanceFault;
using tally::NoPlan;
using tally::SeatBalanceText;
using tally::SettleUpPlan;
using tally::Transfer;
using tally::testing::gbk;

// Rounding is decided on the decimal digits, so 2.675 yuan is 267.5 fen and goes to 268 even
// though the double nearest 2.675 lies below the half.
TEST(BalanceInFen, RoundsTheDecimalTextHalfAwayFromZero) {
    struct Case {
        const char* text;  // UTF-8, handed over in GBK
        std::int64_t fen;
    };
    // Reading stops at the first character that cannot continue a number, and what was read so far
    // counts. So "1,000" and "1e+x" both read 1 yuan, or 100 fen. A sign followed by a space, or
    // no digits at all, reads 0 with no fault. Full-width digits, signs and points and the
    // ideographic space are read like their ASCII forms. "d" and "D" work as exponent letters, so
    // "1d2" is 100 yuan, or 10000 fen.
    const Case cases[] = {{"12.5", 1250},
                          {"-0.35", -35},
                          {"3", 300},
                          {"0", 0},
                          {"-0", 0},
                          // Halves, decided on the digits: as doubles 2.675 and 1.005 lie just
                          // below their halves, 0.125 on it.
                          {"0.125", 13},
                          {"-0.125", -13},
                          {"2.675", 268},
                          {"-2.675", -268},
                          {"1.005", 101},
                          {"0.005", 1},
                          {"-0.005", -1},
                          {"0.0049999", 0},
                          {"0.00500000000000000000000001", 1},
                          {"0.124999999999999999999", 12},
                          {"0.0000000000000000000000000009", 0},
                          // Exponent forms of the table, and the rest of the number grammar.
                          {"1.23457e+006", 123457000},
                          {"-1.23457e+006", -123457000},
                          {"1e-005", 0},
                          {"5e-003", 1},
                          {"1.5E1", 1500},
                          {"1d2", 10000},
                          {"1D-2", 1},
                          {"1e", 100},
                          {"1e+x", 100},
                          {"+.5", 50},
                          {"5.", 500},
                          {"007", 700},
                          {"0e999999999999", 0},
                          {"1e-99999999999999", 0},
                          {"9.99999e+015", 999999000000000000},
                          {"999999999999999.994", 99999999999999999},
                          {"-9999999999999999.99", -999999999999999999},
                          // Read as parseNumber reads.
                          {"", 0},
                          {"abc", 0},
                          {".", 0},
                          {"-", 0},
                          {"- 5", 0},
                          {" \t6", 600},
                          {"6胡", 600},
                          {"１２．５", 1250},
                          {"－３", -300},
                          {"　6", 600},
                          {"1,000", 100}};
    // Every text here must read without a fault; the text is streamed after each check so a
    // failure names its case.
    for (const Case& c : cases) {
        const auto reading = tally::balanceInFen(gbk(c.text));
        EXPECT_EQ(reading.fault, BalanceFault::None) << c.text;
        EXPECT_EQ(reading.fen, c.fen) << c.text;
    }
}

// Texts that carry no finite amount report a fault instead of a value.
TEST(BalanceInFen, TextsOfNoFiniteAmount) {
    struct Case {
        const char* text;
        BalanceFault fault;
    };
    // A marker such as "1.#IN" that stops short of INF counts as NotANumber, not Infinite.
    // OutOfRange starts one fen past kMaxFen after rounding: "9999999999999999.995" rounds half up
    // to 999999999999999999 + 1 fen and is refused, while "...99.994" would not be.
    const Case cases[] = {{"1.#INF", BalanceFault::Infinite},
                          {"-1.#INF", BalanceFault::Infinite},
                          {"１．＃ＩＮＦ", BalanceFault::Infinite},
                          {"1.#QNAN", BalanceFault::NotANumber},
                          {"-1.#QNAN", BalanceFault::NotANumber},
                          {"-1.#IND", BalanceFault::NotANumber},
                          {"1.#SNAN", BalanceFault::NotANumber},
                          {"-1.#SNAN", BalanceFault::NotANumber},
                          {"1.#IN", BalanceFault::NotANumber},
                          {"1e+016", BalanceFault::OutOfRange},
                          {"-1e+016", BalanceFault::OutOfRange},
                          {"3.40282e+038", BalanceFault::OutOfRange},
                          {"1e400", BalanceFault::OutOfRange},
                          {"-1e400", BalanceFault::OutOfRange},
                          {"9999999999999999.995", BalanceFault::OutOfRange},
                          {"1e999999999999", BalanceFault::OutOfRange}};
    for (const Case& c : cases) {
        const auto reading = tally::balanceInFen(gbk(c.text));
        EXPECT_EQ(reading.fault, c.fault) << c.text;
        // A faulty reading always carries 0 fen, so callers cannot take a partial value from it.
        EXPECT_EQ(reading.fen, 0) << c.text;
    }
    // A "#" needs a number before it.
    EXPECT_EQ(tally::balanceInFen("#INF").fault, BalanceFault::None);
}

TEST(FormatFen, ShortestDecimalInYuan) {
    // Trailing zeros of the fraction are dropped, and zero stays "0". The int64 minimum must still
    // print, although its magnitude has no positive int64: -9223372036854775808 fen gives
    // "-92233720368547758.08".
    const std::pair<std::int64_t, const char*> cases[] = {
        {1250, "12.5"},
        {300, "3"},
        {35, "0.35"},
        {5, "0.05"},
        {0, "0"},
        {-35, "-0.35"},
        {-5, "-0.05"},
        {-300, "-3"},
        {101, "1.01"},
        {110, "1.1"},
        {tally::kMaxFen, "9999999999999999.99"},
        {std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08"}};
    // After the fixed cases, every fen from -1000 to 1000 is written and read back, so formatFen's
    // output stays inside balanceInFen's grammar.
    for (const auto& [fen, text] : cases) EXPECT_EQ(tally::formatFen(fen), text) << fen;
    // What it writes reads back.
    for (std::int64_t fen = -1000; fen <= 1000; ++fen)
        ASSERT_EQ(tally::balanceInFen(tally::formatFen(fen)).fen, fen);
}

// One row of the plan table: the seat balances as texts, and the transfers, difference and
// unsettled shares settleUp must return for them.
struct PlanCase {
    const char* name;
    std::vector<SeatBalanceText> seats;
    std::vector<Transfer> transfers;
    // Sum of all rounded balances, which transfers cannot cover; positive when creditors hold more
    // than debtors owe.
    std::int64_t difference = 0;
    std::vector<std::int64_t> unsettled = {};  // by seat given in seat order; empty: none
};

// Prints only the case name, so a failing parameter is shown by name rather than as a dump of its
// vectors.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class SettleUpTable : public ::testing::TestWithParam<PlanCase> {};

// Every table case must yield a plan. The unsettled shares are compared in plan.seats order
// against the row; an empty row means one zero per seat.
TEST_P(SettleUpTable, Plan) {
    const PlanCase& c = GetParam();
    const auto outcome = tally::settleUp(c.seats);
    const auto* plan = std::get_if<SettleUpPlan>(&outcome);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->transfers, c.transfers);
    EXPECT_EQ(plan->difference, c.difference);
    std::vector<std::int64_t> unsettled;
    for (const auto& s : plan->seats) unsettled.push_back(s.unsettled);
    EXPECT_EQ(unsettled,
              c.unsettled.empty() ? std::vector<std::int64_t>(c.seats.size()) : c.unsettled);
}

// The name lambda turns each row's name into the test name, so names must stay unique and made of
// letters only. In DifferenceSpread the balances add up to 1+2+5-1 = 7 fen. Seat 3 keeps all 5 of
// its fen and seat 2 keeps 2, leaving seat 4's 1 fen debt to pay seat 1 in a single transfer. In
// DifferenceFromHalves both 0.125 become 13 fen against -25, so seat 1 keeps 1 fen and receives
// 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettleUpTable,
    ::testing::Values(
        PlanCase{"TwoSeats", {{1, "12.5"}, {2, "-12.5"}}, {{2, 1, 1250}}},
        PlanCase{"TwoZeros", {{1, "0"}, {2, "0"}}, {}},
        PlanCase{"FourZeros", {{1, "0"}, {2, "-0"}, {3, "0"}, {4, "0"}}, {}},
        PlanCase{"ThreeSeats", {{1, "3"}, {2, "-1"}, {3, "-2"}}, {{2, 1, 100}, {3, 1, 200}}},
        PlanCase{"ThreeWayBesideAZero",
                 {{1, "0"}, {2, "2"}, {3, "-1"}, {4, "-1"}},
                 {{3, 2, 100}, {4, 2, 100}}},
        PlanCase{"PairsThatCancel",
                 {{1, "1.5"}, {2, "-0.5"}, {3, "-1.5"}, {4, "0.5"}},
                 {{2, 4, 50}, {3, 1, 150}}},
        // Two ways to pair; seat 1 takes the lower partner.
        PlanCase{
            "EqualPairs", {{1, "1"}, {2, "-1"}, {3, "1"}, {4, "-1"}}, {{2, 1, 100}, {4, 3, 100}}},
        PlanCase{"OneOfFour",
                 {{1, "4"}, {2, "-1"}, {3, "-2"}, {4, "-1"}},
                 {{2, 1, 100}, {3, 1, 200}, {4, 1, 100}}},
        // No pair cancels: the largest debtor (3, before 4 on the tie) pays
        // the largest creditor first.
        PlanCase{"NoPairCancels",
                 {{1, "5"}, {2, "3"}, {3, "-4"}, {4, "-4"}},
                 {{3, 1, 400}, {4, 1, 100}, {4, 2, 300}}},
        PlanCase{"AnyOrderGiven",
                 {{4, "-4"}, {2, "3"}, {1, "5"}, {3, "-4"}},
                 {{3, 1, 400}, {4, 1, 100}, {4, 2, 300}}},
        PlanCase{"SeatsNotInPlayLeftOut", {{3, "-2.5"}, {4, "2.5"}}, {{3, 4, 250}}},
        PlanCase{"ExponentTexts", {{1, "1.23457e+006"}, {2, "-1.23457e+006"}}, {{2, 1, 123457000}}},
        // The difference stays with the largest balance on its side.
        PlanCase{"DifferenceOfACreditor", {{1, "0.35"}, {2, "-0.34"}}, {{2, 1, 34}}, 1, {1, 0}},
        PlanCase{"DifferenceOfADebtor",
                 {{1, "1"}, {2, "-0.5"}, {3, "-0.51"}},
                 {{2, 1, 50}, {3, 1, 50}},
                 -1,
                 {0, 0, -1}},
        // Rounded halves that no longer add up; the tie goes to seat 1.
        PlanCase{"DifferenceFromHalves",
                 {{1, "0.125"}, {2, "0.125"}, {3, "-0.25"}},
                 {{3, 1, 12}, {3, 2, 13}},
                 1,
                 {1, 0, 0}},
        // More than the largest balance holds: the next one takes the rest.
        PlanCase{"DifferenceSpread",
                 {{1, "0.01"}, {2, "0.02"}, {3, "0.05"}, {4, "-0.01"}},
                 {{4, 1, 1}},
                 7,
                 {0, 2, 5, 0}},
        PlanCase{"OneSeatAlone", {{2, "5"}}, {}, 500, {500}}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// When several seats are faulty, the lowest seat number is reported, not the first one given. In
// case a, seats 3 and 2 both fail and seat 2's NotANumber wins.
TEST(SettleUp, NoPlanNamesTheLowestSeatAndWhy) {
    const std::vector<SeatBalanceText> a = {{1, "1"}, {3, "1.#INF"}, {2, "-1.#IND"}};
    EXPECT_EQ(std::get<NoPlan>(tally::settleUp(a)), (NoPlan{2, BalanceFault::NotANumber}));
    const std::vector<SeatBalanceText> b = {{2, "1.#INF"}, {1, "-1.#INF"}};
    EXPECT_EQ(std::get<NoPlan>(tally::settleUp(b)), (NoPlan{1, BalanceFault::Infinite}));
    const std::vector<SeatBalanceText> c = {{1, "1"}, {4, "1e+016"}};
    EXPECT_EQ(std::get<NoPlan>(tally::settleUp(c)), (NoPlan{4, BalanceFault::OutOfRange}));
}

// A seat number outside 1 to 4, or a seat given twice, is a caller error and throws rather than
// producing a NoPlan.
TEST(SettleUp, RefusesSeatsOutsideOneToFourOrTwice) {
    for (const auto& seats :
         {std::vector<SeatBalanceText>{{0, "1"}}, std::vector<SeatBalanceText>{{5, "1"}},
          std::vector<SeatBalanceText>{{2, "1"}, {1, "1"}, {2, "-1"}}})
        EXPECT_THROW(tally::settleUp(seats), std::invalid_argument);
    // No seats at all is no error: the result is an empty plan with nothing to settle.
    EXPECT_EQ(std::get<SettleUpPlan>(tally::settleUp({})), SettleUpPlan{});
}

// The sum 2 * kMaxFen, about 2e18 fen, still fits in int64, so the difference is exact. The
// difference goes to seats 1 and 2 on the tie, which leaves seat 3's balance to cancel seat 4's
// debt in one transfer.
TEST(SettleUp, LargestAmountsAddUpExactly) {
    const std::string most = tally::formatFen(tally::kMaxFen);
    const std::string least = tally::formatFen(-tally::kMaxFen);
    const std::vector<SeatBalanceText> seats = {{1, most}, {2, most}, {3, most}, {4, least}};
    const auto plan = std::get<SettleUpPlan>(tally::settleUp(seats));
    EXPECT_EQ(plan.difference, 2 * tally::kMaxFen);
    EXPECT_EQ(plan.transfers, (std::vector<Transfer>{{4, 3, tally::kMaxFen}}));
}

// The fewest transfers that settle `amounts`, by brute force: a plan's
// transfers join the seats into a graph in which every connected part adds
// up to zero; and every set of pairs that does so carries a plan with at
// most that many transfers (along a spanning tree of each part). So the
// minimum is the smallest such set among all sets of pairs.
int fewestTransfers(const std::vector<std::int64_t>& amounts) {
    // n is at most 4, since the union-find below has four slots; four seats give six pairs and 64
    // sets to try.
    const int n = static_cast<int>(amounts.size());
    std::vector<std::pair<int, int>> pairs;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) pairs.emplace_back(a, b);
    // Stays -1 only if no set balances every part, which happens when the amounts themselves do
    // not add up to zero.
    int best = -1;
    for (unsigned set = 0; set < (1u << pairs.size()); ++set) {
        // Each set starts from four separate parts. Slots beyond n stay alone with a sum of zero,
        // so they never reject a set.
        std::array<int, 4> part = {0, 1, 2, 3};
        const auto root = [&part](int x) {
            while (part[x] != x) x = part[x];
            return x;
        };
        for (std::size_t p = 0; p < pairs.size(); ++p)
            if (set & (1u << p)) part[root(pairs[p].first)] = root(pairs[p].second);
        std::array<std::int64_t, 4> sums{};
        for (int i = 0; i < n; ++i) sums[root(i)] += amounts[i];
        // A set is usable only if every joined part adds up to zero.
        if (std::any_of(sums.begin(), sums.end(), [](std::int64_t s) { return s != 0; })) continue;
        // The transfers needed equal the number of pairs chosen, as the comment above argues, so
        // the popcount is the candidate.
        const int count = std::popcount(set);
        if (best < 0 || count < best) best = count;
    }
    return best;
}

// Every set of balances of -6 to 6 分 on every choice of seats in play,
// whether they add up or not.
TEST(SettleUp, FewestTransfersAgainstBruteForce) {
    int checked = 0;
    // Each bit of inPlay selects one of seats 1 to 4, so every non-empty choice of seats is walked
    // in turn.
    for (unsigned inPlay = 1; inPlay < 16; ++inPlay) {
        std::vector<tally::SeatIndex> seats;
        for (int s = 1; s <= 4; ++s)
            if (inPlay & (1u << (s - 1))) seats.push_back(s);
        const std::size_t n = seats.size();
        // An odometer over the balances, each digit running from -6 to 6 fen.
        std::vector<std::int64_t> fen(n, -6);
        for (;;) {
            std::vector<std::string> texts;
            for (std::int64_t f : fen) texts.push_back(tally::formatFen(f));
            std::vector<SeatBalanceText> given;
            for (std::size_t i = 0; i < n; ++i) given.push_back({seats[i], texts[i]});
            const auto plan = std::get<SettleUpPlan>(tally::settleUp(given));
            // settleUp must return the same plan whichever order the seats are given in.
            std::reverse(given.begin(), given.end());
            ASSERT_EQ(std::get<SettleUpPlan>(tally::settleUp(given)), plan);

            std::int64_t sum = 0, unsettledSum = 0;
            // Each seat's balance less its unsettled share, which is exactly what the transfers
            // have to move.
            std::vector<std::int64_t> left;  // what the transfers must settle
            for (std::size_t i = 0; i < n; ++i) {
                const auto& s = plan.seats[i];
                ASSERT_EQ(s.seat, seats[i]);
                ASSERT_EQ(s.balance, fen[i]);
                sum += s.balance;
                unsettledSum += s.unsettled;
                // The difference's share has the difference's sign, and
                // turns no balance over.
                ASSERT_TRUE(s.unsettled == 0 || (s.unsettled > 0) == (plan.difference > 0));
                // Keeping the share's sign and never flipping a balance means a seat that is owed
                // is never left owing.
                ASSERT_TRUE((s.balance - s.unsettled) * s.balance >= 0);
                left.push_back(s.balance - s.unsettled);
            }
            // The difference is the whole sum of balances, and the unsettled shares divide it up
            // with nothing lost.
            ASSERT_EQ(plan.difference, sum);
            ASSERT_EQ(unsettledSum, sum);

            std::vector<std::int64_t> net(n, 0);
            // Returns n for a seat not in play, which the ASSERT_LT checks below catch.
            const auto index = [&](tally::SeatIndex seat) {
                return static_cast<std::size_t>(std::find(seats.begin(), seats.end(), seat) -
                                                seats.begin());
            };
            // Every transfer moves a positive amount between two distinct seats in play. Transfers
            // come strictly sorted by payer and then payee, which also rules out duplicate pairs.
            for (std::size_t t = 0; t < plan.transfers.size(); ++t) {
                const Transfer& tr = plan.transfers[t];
                ASSERT_GT(tr.fen, 0);
                ASSERT_LT(index(tr.payer), n);
                ASSERT_LT(index(tr.payee), n);
                ASSERT_NE(tr.payer, tr.payee);
                if (t > 0) {
                    const Transfer& prev = plan.transfers[t - 1];
                    ASSERT_TRUE(prev.payer < tr.payer ||
                                (prev.payer == tr.payer && prev.payee < tr.payee));
                }
                net[index(tr.payer)] -= tr.fen;
                net[index(tr.payee)] += tr.fen;
            }
            // Applying the transfers must settle each seat's remainder exactly.
            ASSERT_EQ(net, left);
            // No plan may use more transfers than the brute-force minimum.
            ASSERT_EQ(static_cast<int>(plan.transfers.size()), fewestTransfers(left));
            ++checked;

            // Carry through the base-13 odometer: digits at 6 wrap to -6, and the walk ends once
            // every digit has wrapped.
            std::size_t i = 0;
            while (i < n && fen[i] == 6) fen[i++] = -6;
            if (i == n) break;
            ++fen[i];
        }
    }
    // 13 to the power of the number of seats in play, summed over 4 single seats, 6 pairs, 4
    // triples and 1 set of four.
    EXPECT_EQ(checked, 13 * 4 + 169 * 6 + 2197 * 4 + 28561);
}

}  // namespace
