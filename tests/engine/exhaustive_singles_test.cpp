// Every one of the 2^32 singles through formatNumber(float), against the
// exact model: the text is the six-digit form of roundToSixDigits, and for a
// normal single it shows |x| rounded to six significant digits with halves
// away from zero. Takes a long time; runs on every core and prints its
// progress. SINGLES_FROM and SINGLES_TO (bit patterns, 0x... allowed, TO
// exclusive) limit the run to a slice.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reference.hpp"
#include "tally/number_format.hpp"

namespace {

std::uint64_t boundFromEnvironment(const char* name, std::uint64_t fallback) {
    const char* s = std::getenv(name);
    return s ? std::min<std::uint64_t>(std::strtoull(s, nullptr, 0), 0x100000000ull) : fallback;
}

// The first problem with one single, or the empty text.
std::string checkSingle(std::uint32_t bits) {
    const auto x = std::bit_cast<float>(bits);
    const std::string got = tally::formatNumber(x);
    const std::string expected = reference::formatSingle(x, tally::roundToSixDigits(x));
    char head[96];
    std::snprintf(head, sizeof head, "0x%08x (%.12e): ", static_cast<unsigned>(bits),
                  static_cast<double>(x));
    if (got != expected) {
        return head +
               ("gave \"" + got + "\", the digits of roundToSixDigits give \"" + expected + "\"");
    }
    if (std::isnormal(x)) {
        const reference::Rounded six = reference::sixDigits(x);
        const reference::Rounded shown = reference::valueOfShownText(got);
        if ((got[0] == '-') != (x < 0) || shown.digits != six.digits || shown.x != six.x) {
            return head + ("gave \"" + got + "\", expected the value " + six.digits + " e" +
                           std::to_string(six.x));
        }
    }
    return {};
}

TEST(EverySingle, MatchesSixDigitRounding) {
    const std::uint64_t from = boundFromEnvironment("SINGLES_FROM", 0);
    const std::uint64_t to = boundFromEnvironment("SINGLES_TO", 0x100000000ull);
    ASSERT_LT(from, to);
    reference::power(5, 0);  // build the tables before the threads start

    constexpr std::uint64_t kChunk = 1 << 16;
    std::atomic<std::uint64_t> next{from};
    std::atomic<std::uint64_t> done{0};
    std::atomic<long> mismatches{0};
    std::mutex reportLock;
    std::vector<std::string> reports;

    auto work = [&] {
        for (;;) {
            const std::uint64_t begin = next.fetch_add(kChunk);
            if (begin >= to) return;
            const std::uint64_t end = std::min(begin + kChunk, to);
            for (std::uint64_t b = begin; b < end; ++b) {
                std::string problem = checkSingle(static_cast<std::uint32_t>(b));
                if (!problem.empty() && ++mismatches <= 20) {
                    std::lock_guard lock(reportLock);
                    reports.push_back(std::move(problem));
                }
            }
            done += end - begin;
        }
    };

    const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);

    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t total = to - from;
    auto lastReport = started;
    while (done.load() < total) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport < std::chrono::seconds(10) && done.load() < total) continue;
        lastReport = now;
        const double seconds = std::chrono::duration<double>(now - started).count();
        const double fraction = static_cast<double>(done.load()) / static_cast<double>(total);
        std::printf("singles: %.2f%% in %.0f s, about %.0f s to go, %ld mismatches\n",
                    100 * fraction, seconds, fraction > 0 ? seconds * (1 / fraction - 1) : 0.0,
                    mismatches.load());
        std::fflush(stdout);
    }
    for (auto& t : pool) t.join();

    for (const std::string& r : reports) ADD_FAILURE() << r;
    EXPECT_EQ(mismatches.load(), 0) << "singles whose text is wrong";
}

}  // namespace
