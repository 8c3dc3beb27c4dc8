#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <variant>

#include "gbk_table.hpp"
#include "tally/settlement.hpp"

namespace {

using tally::LastRowCells;
using tally::PlayerMode;
using tally::Settled;
using tally::SettlementSettings;
using tally::testing::gbk;
using tally::testing::utf8;

const char* const kTitles[] = {"", "甲方", "乙方", "丙方", "丁方"};

// A table as the window keeps it: rows of UTF-8 texts for readability,
// handed to the engine in GBK.
class Table : public ::testing::Test {
protected:
    struct Hand {
        int seat;
        PlayerMode mode;
        int hu;
        SettlementSettings settings{};
    };

    LastRowCells lastRow() const {
        LastRowCells cells;
        if (!rows_.empty())
            for (int i = 0; i < 5; ++i) cells[i] = gbk(rows_.back()[i]);
        return cells;
    }

    tally::SettlementOutcome settle(const Hand& h, const std::string& counter = "0") const {
        return tally::settleHand(h.seat, h.mode, h.settings, h.hu, gbk(kTitles[h.seat]), lastRow(),
                                 static_cast<int>(rows_.size()), counter);
    }

    // Settles and appends; returns the new row as UTF-8.
    std::vector<std::string> play(const Hand& h) {
        const auto outcome = settle(h);
        const auto* settled = std::get_if<Settled>(&outcome);
        if (settled == nullptr) {
            ADD_FAILURE() << "refused";
            return {};
        }
        std::vector<std::string> row;
        for (const auto& cell : settled->newRow) row.push_back(utf8(cell));
        rows_.push_back(row);
        return row;
    }

    std::vector<std::vector<std::string>> rows_;
};

using Row = std::vector<std::string>;

TEST_F(Table, ScriptedGame) {
    EXPECT_EQ(play({1, PlayerMode::FourPlayers, 6}),
              (Row{"1", "1.5", "-0.5", "-0.5", "-0.5", "甲方胡06胡,每人出:0.5元,共收:1.5元"}));
    EXPECT_EQ(play({3, PlayerMode::FourPlayers, 13}),
              (Row{"2", "0", "-2", "4", "-2", "丙方胡13胡,每人出:1.5元,共收:4.5元"}));
    EXPECT_EQ(play({2, PlayerMode::TwoPlayers, 9}),
              (Row{"3", "-1", "-1", "", "", "乙方胡09胡,每人出:1元,共收:1元"}));
}

TEST_F(Table, CountersAndPayment) {
    const auto outcome = settle({1, PlayerMode::FourPlayers, 6}, "41");
    const auto& s = std::get<Settled>(outcome);
    EXPECT_EQ(s.perLoserPayment, 0.5f);
    EXPECT_EQ(s.totalReceived, 1.5);
    EXPECT_EQ(s.handsText, "1");
    EXPECT_EQ(s.winnerCounterText, "42");
    EXPECT_EQ(s.handSummary, s.newRow[5]);

    const auto fromJunk = settle({1, PlayerMode::FourPlayers, 6}, "abc");
    EXPECT_EQ(std::get<Settled>(fromJunk).winnerCounterText, "1");
    const auto large = settle({1, PlayerMode::FourPlayers, 6}, "1.23457e+006");
    EXPECT_EQ(std::get<Settled>(large).winnerCounterText, "1234571");
}

struct AcceptCase {
    const char* threshold;
    int hu;
    bool accepted;
};

TEST(Acceptance, HuMustReachTheThreshold) {
    const AcceptCase cases[] = {
        {"6", 5, false},
        {"6", 6, true},
        {"6.00000001", 6, true},
        {"6.0000001", 6, false},
        {"6.00000009", 6, true},
        {"", 0, true},
        {"abc", -1, false},
        {"1e400", INT_MAX, false},
        {"-1e400", INT_MIN, true},
        {"nan", 0, true},
        {"-2147483648", INT_MIN, true},
    };
    for (const auto& c : cases) {
        SettlementSettings settings;
        settings.threshold = c.threshold;
        const auto outcome =
            tally::settleHand(1, PlayerMode::FourPlayers, settings, c.hu, gbk("甲方"), {}, 0, "0");
        EXPECT_EQ(std::holds_alternative<Settled>(outcome), c.accepted)
            << c.threshold << " " << c.hu;
    }
}

struct PaymentCase {
    const char* threshold;
    const char* step;
    const char* price;
    int hu;
    const char* summary;  // four players, 甲方 wins on an empty table
    const char* winnerCell;
    const char* otherCell;
};

TEST(Payment, StepsPriceAndFallback) {
    const PaymentCase cases[] = {
        {"6", "3", "0.5", 6, "甲方胡06胡,每人出:0.5元,共收:1.5元", "1.5", "-0.5"},
        {"6", "3", "0.5", 8, "甲方胡08胡,每人出:0.5元,共收:1.5元", "1.5", "-0.5"},
        {"6", "3", "0.5", 9, "甲方胡09胡,每人出:1元,共收:3元", "3", "-1"},
        {"6", "3.9", "0.5", 12, "甲方胡12胡,每人出:1.5元,共收:4.5元", "4.5", "-1.5"},
        {"6", "-2.5", "0.5", 10, "甲方胡10胡,每人出:-0.5元,共收:-1.5元", "-1.5", "0.5"},
        {"6", "-3", "0.5", 12, "甲方胡12胡,每人出:-0.5元,共收:-1.5元", "-1.5", "0.5"},
        // A fractional threshold missed by no more than 1e-7: one step below,
        // a zero payment, and the fallback to one unit price.
        {"6.00000001", "3", "0.5", 6, "甲方胡06胡,每人出:0.5元,共收:1.5元", "1.5", "-0.5"},
        // A negative step that puts the quotient between -1 and 0.
        {"6", "-3", "0.5", 7, "甲方胡07胡,每人出:0.5元,共收:1.5元", "1.5", "-0.5"},
        {"6", "3", "0", 30, "甲方胡30胡,每人出:0元,共收:0元", "0", "0"},
        {"6", "3", "0.1", 6, "甲方胡06胡,每人出:0.1元,共收:0.3000000044703元", "0.3", "-0.1"},
        // Steps whose whole part is 0: the quotient is infinite or NaN,
        // floorToInt gives 0 and one unit price is paid.
        {"6", "0.5", "0.5", 20, "甲方胡20胡,每人出:0.5元,共收:1.5元", "1.5", "-0.5"},
        {"6", "x", "0.5", 6, "甲方胡06胡,每人出:0.5元,共收:1.5元", "1.5", "-0.5"},
        // Steps too big for 64 bits count as 0 as well.
        {"6", "1e19", "0.5", 600, "甲方胡600胡,每人出:0.5元,共收:1.5元", "1.5", "-0.5"},
        {"6", "1e400", "0.5", 600, "甲方胡600胡,每人出:0.5元,共收:1.5元", "1.5", "-0.5"},
        // A step whose low 32 bits are 1.
        {"0", "4294967297", "1", 5, "甲方胡05胡,每人出:6元,共收:18元", "18", "-6"},
        {"6", "-1", "0.5", 6, "甲方胡06胡,每人出:0.5元,共收:1.5元", "1.5", "-0.5"},
        {"0", "-1", "1", 3, "甲方胡03胡,每人出:-2元,共收:-6元", "-6", "2"},
        // Extremes: nothing crashes, the texts are the special values.
        {"-1e400", "3", "0.5", 0, "甲方胡00胡,每人出:0.5元,共收:1.5元", "1.5", "-0.5"},
        {"6", "3", "-1e400", 6, "甲方胡06胡,每人出:-1.#INF元,共收:-1.#INF元", "-1.#INF", "1.#INF"},
        {"6", "3", "1e400", 9, "甲方胡09胡,每人出:1.#INF元,共收:1.#INF元", "1.#INF", "-1.#INF"},
        // 0 x infinity is NaN: the fallback takes the infinite price itself.
        {"6", "3", "1e400", 6, "甲方胡06胡,每人出:1.#INF元,共收:1.#INF元", "1.#INF", "-1.#INF"},
        // 2^32 - 1 whole steps wrap around to -1: a zero payment, then the
        // fallback to one unit price.
        {"-2147483648", "1", "1", INT_MAX, "甲方胡2147483647胡,每人出:1元,共收:3元", "3", "-1"},
        {"-10", "3", "0.5", -5, "甲方胡0-5胡,每人出:1元,共收:3元", "3", "-1"},
    };
    for (const auto& c : cases) {
        const SettlementSettings settings{c.threshold, c.step, c.price};
        const auto outcome =
            tally::settleHand(1, PlayerMode::FourPlayers, settings, c.hu, gbk("甲方"), {}, 0, "0");
        const auto* s = std::get_if<Settled>(&outcome);
        ASSERT_NE(s, nullptr) << c.threshold << " " << c.step << " " << c.price << " " << c.hu;
        EXPECT_EQ(utf8(s->handSummary), c.summary) << c.step << " " << c.price << " " << c.hu;
        EXPECT_EQ(utf8(s->newRow[1]), c.winnerCell) << c.summary;
        EXPECT_EQ(utf8(s->newRow[2]), c.otherCell) << c.summary;
    }
}

struct ModeCase {
    PlayerMode mode;
    int seat;
    Row row;  // from "5", "1", "-1", "0", "0" with 5 rows, 9 hu at the defaults
};

TEST(Modes, WhoPaysAndWhoGains) {
    const ModeCase cases[] = {
        {PlayerMode::TwoPlayers, 1, {"6", "2", "-2", "", ""}},
        {PlayerMode::TwoPlayers, 2, {"6", "0", "0", "", ""}},
        {PlayerMode::TwoPlayers, 3, {"6", "0", "-2", "", ""}},  // not in play: gains nothing
        {PlayerMode::TwoPlayers, 4, {"6", "0", "-2", "", ""}},
        {PlayerMode::ThreePlayers, 3, {"6", "0", "-2", "2", ""}},
        {PlayerMode::ThreePlayers, 4, {"6", "0", "-2", "-1", ""}},
        {PlayerMode::FourPlayers, 4, {"6", "0", "-2", "-1", "3"}},
        {PlayerMode::FourPlayers, 2, {"6", "0", "2", "-1", "-1"}},
    };
    const LastRowCells last{"5", "1", "-1", "0", "0"};
    for (const auto& c : cases) {
        const auto outcome =
            tally::settleHand(c.seat, c.mode, {}, 9, gbk(kTitles[c.seat]), last, 5, "0");
        const auto& s = std::get<Settled>(outcome);
        Row row;
        for (int i = 0; i < 5; ++i) row.push_back(utf8(s.newRow[i]));
        EXPECT_EQ(row, c.row) << static_cast<int>(c.mode) << " " << c.seat;
    }
}

TEST(RowNumbers, FourPlayersCountOnTwoAndThreeUseTheRowCount) {
    struct Case {
        PlayerMode mode;
        const char* lastNumber;
        int rowCount;
        const char* number;
    };
    const Case cases[] = {
        {PlayerMode::FourPlayers, "3", 2, "4"},  // "2" of 1, 2, 3 deleted
        {PlayerMode::TwoPlayers, "3", 2, "3"},
        {PlayerMode::ThreePlayers, "3", 2, "3"},
        {PlayerMode::FourPlayers, "0", 4, "1"},  // after a reset row
        {PlayerMode::ThreePlayers, "0", 4, "5"},
        {PlayerMode::FourPlayers, "", 0, "1"},
        {PlayerMode::TwoPlayers, "", 0, "1"},
        {PlayerMode::FourPlayers, "junk", 7, "1"},
        {PlayerMode::FourPlayers, "16777216", 7, "16777217"},
        {PlayerMode::FourPlayers, "16777217", 7, "16777217"},  // a single holds 16777216
        {PlayerMode::TwoPlayers, "9", INT_MAX, "-2147483648"},
    };
    for (const auto& c : cases) {
        const LastRowCells last{c.lastNumber, "", "", "", ""};
        const auto outcome =
            tally::settleHand(1, c.mode, {}, 6, gbk("甲方"), last, c.rowCount, "0");
        const auto& s = std::get<Settled>(outcome);
        EXPECT_EQ(s.newRow[0], c.number) << c.lastNumber << " " << c.rowCount;
    }
}

TEST(Balances, StartFromTheShownTextsAndJunkCountsAsZero) {
    const LastRowCells junk{"x", "abc", "胡", "\xA3", ""};
    const auto outcome =
        tally::settleHand(1, PlayerMode::FourPlayers, {}, 6, gbk("甲方"), junk, 1, "0");
    const auto& s = std::get<Settled>(outcome);
    EXPECT_EQ(s.newRow[1], "1.5");
    EXPECT_EQ(s.newRow[2], "-0.5");
    EXPECT_EQ(s.newRow[4], "-0.5");

    // A balance shown as "1.23457e+006" comes back as 1234570.
    const LastRowCells shown{"1", "1.23457e+006", "0", "0", "0"};
    const auto next =
        tally::settleHand(1, PlayerMode::FourPlayers, {}, 6, gbk("甲方"), shown, 1, "0");
    EXPECT_EQ(std::get<Settled>(next).newRow[1], "1.23457e+006");
    // 1234570 + 1.5 = 1234571.5 shows 1.23457e+006 again; from the text, not
    // from the value, the balance never grows past it by small wins.
}

}  // namespace
