// Settings, hu, cells and counters from the input: settling never fails, and
// a settled hand's texts are consistent with its payment.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>

#include "tally/number_format.hpp"
#include "tally/number_parse.hpp"
#include "tally/settlement.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    const int seat = data[0] % 6;  // 0 and 5 name no seat at all
    const auto mode = static_cast<tally::PlayerMode>(1 + data[1] % 3);
    std::int32_t hu;
    std::memcpy(&hu, data + 2, 4);
    const int rowCount = data[6] | (data[7] << 8);

    // The rest: texts separated by 0xFF bytes.
    std::string fields[9];
    int k = 0;
    for (std::size_t i = 8; i < size && k < 9; ++i) {
        if (data[i] == 0xFF)
            ++k;
        else
            fields[k] += static_cast<char>(data[i]);
    }
    const tally::SettlementSettings settings{fields[0], fields[1], fields[2]};
    const tally::LastRowCells last{fields[3], fields[4], fields[5], fields[6], fields[7]};

    const auto outcome =
        tally::settleHand(seat, mode, settings, hu, "\xBC\xD7\xB7\xBD", last, rowCount, fields[8]);
    const auto* s = std::get_if<tally::Settled>(&outcome);
    if (s == nullptr) return 0;

    if (s->handsText != tally::formatNumber(static_cast<std::int32_t>(rowCount + 1))) std::abort();
    if (s->newRow[5] != s->handSummary) std::abort();
    const int inPlay = tally::opponentCount(mode) + 1;
    for (int c = 1; c <= 4; ++c)
        if ((c <= inPlay) == s->newRow[c].empty()) std::abort();
    if (s->handSummary.find(tally::formatNumber(s->perLoserPayment)) == std::string::npos)
        std::abort();
    // A vanishing payment falls back to the unit price itself.
    if (!(std::fabs(static_cast<double>(s->perLoserPayment)) > 1e-7)) {
        const float price = static_cast<float>(tally::parseNumber(fields[2]));
        if (std::memcmp(&price, &s->perLoserPayment, sizeof price) != 0) std::abort();
    }
    return 0;
}
