// Balance texts from the input: every amount agrees with parseNumber's
// reading of the same text, and a plan settles each seat exactly.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "tally/number_parse.hpp"
#include "tally/settle_up.hpp"

namespace {

void checkReading(const std::string& text) {
    const tally::FenReading reading = tally::balanceInFen(text);
    const double value = tally::parseNumber(text);
    if (reading.fault == tally::BalanceFault::None) {
        // Within half a 分 of the double nearest the text, give or take
        // that double's own error.
        if (!std::isfinite(value)) std::abort();
        const double fen = static_cast<double>(reading.fen);
        if (std::fabs(value * 100 - fen) > 0.5 + std::fabs(fen) * 1e-15) std::abort();
        if (tally::balanceInFen(tally::formatFen(reading.fen)).fen != reading.fen) std::abort();
    } else if (reading.fault == tally::BalanceFault::OutOfRange) {
        if (std::fabs(value) < 9.99e15) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks the seats in play; the rest is their texts,
    // separated by 0xFF bytes.
    std::vector<std::string> texts(4);
    std::size_t k = 0;
    for (std::size_t i = 1; i < size && k < 4; ++i) {
        if (data[i] == 0xFF)
            ++k;
        else
            texts[k] += static_cast<char>(data[i]);
    }
    std::vector<tally::SeatBalanceText> seats;
    for (int s = 1; s <= 4; ++s) {
        checkReading(texts[s - 1]);
        if (data[0] & (1 << (s - 1))) seats.push_back({s, texts[s - 1]});
    }

    const auto outcome = tally::settleUp(seats);
    const auto* plan = std::get_if<tally::SettleUpPlan>(&outcome);
    if (plan == nullptr) {
        if (std::get<tally::NoPlan>(outcome).fault == tally::BalanceFault::None) std::abort();
        return 0;
    }
    if (plan->seats.size() != seats.size()) std::abort();
    std::int64_t net[5] = {};
    for (const tally::Transfer& t : plan->transfers) {
        if (t.fen <= 0 || t.payer == t.payee) std::abort();
        net[t.payer] -= t.fen;
        net[t.payee] += t.fen;
    }
    std::int64_t sum = 0;
    std::size_t nonZero = 0;
    for (const tally::SeatSettlement& s : plan->seats) {
        if (net[s.seat] != s.balance - s.unsettled) std::abort();
        sum += s.balance;
        if (s.balance != s.unsettled) ++nonZero;
    }
    if (sum != plan->difference) std::abort();
    if (nonZero > 0 && plan->transfers.size() >= nonZero) std::abort();
    return 0;
}
