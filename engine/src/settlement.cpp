#include "tally/settlement.hpp"

#include <cmath>

#include "tally/extended.hpp"
#include "tally/number_format.hpp"
#include "tally/number_parse.hpp"

namespace tally {
namespace {

// GBK for 胡, "胡,每人出:", "元,共收:" and 元.
constexpr const char* kHu = "\xBA\xFA";
constexpr const char* kHuEachPays = "\xBA\xFA,\xC3\xBF\xC8\xCB\xB3\xF6:";
constexpr const char* kYuanTotal = "\xD4\xAA,\xB9\xB2\xCA\xD5:";
constexpr const char* kYuan = "\xD4\xAA";

using X = Extended;

// Stored results: rounded to double, and a single by way of the double.
double toDouble(X x) { return x.toDouble(); }
float toSingle(X x) { return static_cast<float>(x.toDouble()); }

}  // namespace

std::int32_t stepFromText(const std::string& text) {
    const std::int64_t whole = truncateToInt64(Extended(parseNumber(text)));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

SettlementOutcome settleHand(SeatIndex seat, PlayerMode mode, const SettlementSettings& settings,
                             std::int32_t hu, const std::string& seatTitle,
                             const LastRowCells& lastRow, int rowCount,
                             const std::string& winnerCounter) {
    const int n = opponentCount(mode);
    const std::int32_t step = stepFromText(settings.step);
    const double threshold = parseNumber(settings.threshold);

    // Acceptance, tested on the unrounded difference.
    const X d = X(hu) - X(threshold);
    if (d < X(-1e-7)) return Refused{};

    // Whole steps above the threshold. A step of 0 gives an infinite or NaN
    // quotient, which floorToInt turns into 0: one unit price is paid.
    const double q = toDouble(X(toDouble(d)) / X(step));
    const std::int32_t extraSteps = floorToInt(q);

    const double price = parseNumber(settings.unitPrice);
    const double product = toDouble(X(extraSteps) * X(price));
    float p = toSingle(X(product) + X(price));
    if (!(std::fabs(static_cast<double>(p)) > 1e-7)) p = static_cast<float>(price);

    Settled out;
    out.perLoserPayment = p;
    out.totalReceived = toDouble(X(n) * X(p));

    std::string huText = hu < 10 ? "0" : "";
    huText += formatNumber(hu);
    out.handSummary = seatTitle + kHu + huText + kHuEachPays + formatNumber(p) + kYuanTotal +
                      formatNumber(out.totalReceived) + kYuan;

    // Balances as the last row shows them; seats out of play hold 0.
    const int seatsInPlay = n + 1;
    float balance[5] = {};
    for (int k = 1; k <= seatsInPlay; ++k) balance[k] = static_cast<float>(parseNumber(lastRow[k]));
    const auto previousRowNumber = static_cast<float>(parseNumber(lastRow[0]));

    const double winnerGain = toDouble(X(p) * X(n));
    for (int k = 1; k <= seatsInPlay; ++k) {
        const X b(balance[k]);
        balance[k] = k == seat ? toSingle(b + X(winnerGain)) : toSingle(b - X(p));
    }

    out.newRow[0] =
        mode == PlayerMode::FourPlayers
            ? formatNumber(toDouble(X(previousRowNumber) + X(1)))
            : formatNumber(static_cast<std::int32_t>(static_cast<std::uint32_t>(rowCount) + 1u));
    for (int k = 1; k <= 4; ++k) out.newRow[k] = k <= seatsInPlay ? formatNumber(balance[k]) : "";
    out.newRow[5] = out.handSummary;

    out.handsText =
        formatNumber(static_cast<std::int32_t>(static_cast<std::uint32_t>(rowCount) + 1u));
    out.winnerCounterText = formatNumber(toDouble(X(parseNumber(winnerCounter)) + X(1)));
    return out;
}

}  // namespace tally
