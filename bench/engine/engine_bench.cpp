// The engine's conversions beside the calls a programmer would otherwise
// reach for, on the same inputs in the same run: formatNumber(double) beside
// snprintf("%.13g") and {fmt}'s "{:.13g}", formatNumber(float) and
// roundToSixDigits beside snprintf("%.6g") and "{:.6g}", parseNumber beside
// strtod; and one whole settlement. After the usual table comes how many
// times faster than each of the others the engine's conversion was.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tally/number_format.hpp"
#include "tally/number_parse.hpp"
#include "tally/settlement.hpp"

namespace {

// A power of two, so at() can wrap an index with a mask. hugeTexts' 64 entries are a power of two
// for the same reason.
constexpr std::size_t kInputs = 4096;  // a power of two, cycled through

// Figures as the program shows them: payments, totals and balances in
// halves and tenths, row numbers, and the odd double that shows a single's
// error.
std::vector<double> typicalDoubles() {
    // A fixed seed, different for each generator (1 to 6), so every run measures the same inputs.
    std::mt19937_64 rng(1);
    std::vector<double> v;
    // The four kinds take turns, 1024 of each. Case 0 gives halves from -250 to 249.5 (rng() %
    // 1000 is 0..999). The default case gives hundredths from 0 to 999.99.
    for (std::size_t i = 0; v.size() < kInputs; ++i) {
        switch (i % 4) {
            case 0: v.push_back(static_cast<double>(rng() % 1000) * 0.5 - 250); break;
            case 1: v.push_back(static_cast<double>(rng() % 200)); break;
            case 2:
                // The tenth is rounded to float and then widened. The tripled double therefore
                // carries the float's rounding error in its trailing digits, which thirteen
                // significant digits can show.
                v.push_back(3.0 * static_cast<double>(static_cast<float>(0.1 * (rng() % 50))));
                break;
            default: v.push_back(static_cast<double>(rng() % 100000) / 100); break;
        }
    }
    return v;
}

// Finite doubles of every exponent.
std::vector<double> randomDoubles() {
    std::mt19937_64 rng(2);
    std::vector<double> v;
    while (v.size() < kInputs) {
        // Reinterprets 64 random bits as a double. NaNs and infinities are dropped, so exponents
        // are spread evenly over the whole range, zero-exponent patterns included.
        const double d = std::bit_cast<double>(rng());
        if (std::isfinite(d)) v.push_back(d);
    }
    return v;
}

// Three kinds in turn. First, halves from -250 to 249.5. Second, tenths from -15 to 14.9, computed
// in double and then rounded to float. Third, tenths up to 999999.9, which can need seven
// significant digits, one more than "%.6g" keeps.
std::vector<float> typicalSingles() {
    std::mt19937_64 rng(3);
    std::vector<float> v;
    for (std::size_t i = 0; v.size() < kInputs; ++i) {
        switch (i % 3) {
            case 0: v.push_back(static_cast<float>(rng() % 1000) * 0.5f - 250); break;
            case 1:
                v.push_back(static_cast<float>(0.1 * static_cast<double>(rng() % 300)) - 15);
                break;
            default: v.push_back(static_cast<float>(rng() % 10000000) / 10); break;
        }
    }
    return v;
}

std::vector<float> randomSingles() {
    std::mt19937_64 rng(4);
    std::vector<float> v;
    while (v.size() < kInputs) {
        // Only the low 32 bits of each draw are used.
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (std::isfinite(f)) v.push_back(f);
    }
    return v;
}

// What the user types and the table holds: "0.5", "6", "-12.25",
// "1234.5678" and the like.
std::vector<std::string> shortTexts() {
    std::mt19937_64 rng(5);
    const char* fixed[] = {"0.5", "6", "-12.25", "1234.5678", "3", "0", "1.5", "-0.5", "13"};
    std::vector<std::string> v;
    for (std::size_t i = 0; v.size() < kInputs; ++i) {
        // Even positions take one of the fixed texts. Odd positions format a value from -1000 to
        // 999.99 with 0 to 3 decimals, e.g. "-12.4" or "517".
        if (i % 2 == 0) {
            v.push_back(fixed[rng() % std::size(fixed)]);
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(rng() % 4),
                          static_cast<double>(rng() % 200000) / 100 - 1000);
            v.push_back(buf);
        }
    }
    return v;
}

// Seventeen significant digits of random doubles ("%.17g" texts).
std::vector<std::string> longTexts() {
    std::vector<std::string> v;
    // Regenerates randomDoubles' seed-2 values. "%.17g" keeps enough digits to give back the same
    // double.
    for (const double d : randomDoubles()) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", d);
        v.push_back(buf);
    }
    return v;
}

// 800-digit texts: rare, but they must not be slow either.
std::vector<std::string> hugeTexts() {
    // 64 texts, each "0." followed by 800 random digits and an exponent from -300 to 299.
    std::mt19937_64 rng(6);
    std::vector<std::string> v;
    for (int i = 0; i < 64; ++i) {
        std::string s = "0.";
        for (int k = 0; k < 800; ++k) s += static_cast<char>('0' + rng() % 10);
        s += 'e';
        s += std::to_string(static_cast<int>(rng() % 600) - 300);
        v.push_back(s);
    }
    return v;
}

// For a power-of-two size, i & (size - 1) equals i % size. With 4096 entries, i = 4097 reads entry
// 1, so the callers' ever-growing counters cycle through the inputs.
template <class T>
const T& at(const std::vector<T>& v, std::size_t i) {
    return v[i & (v.size() - 1)];
}

// --- formatNumber(double) and "%.13g"

void formatDoubleOurs(benchmark::State& state, const std::vector<double>& in) {
    std::size_t i = 0;
    // DoNotOptimize keeps the returned value alive, so the call cannot be dropped as unused.
    for (auto _ : state) benchmark::DoNotOptimize(tally::formatNumber(at(in, i++)));
}

void formatDoubleSnprintf(benchmark::State& state, const std::vector<double>& in) {
    std::size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        // snprintf's result is only a count. ClobberMemory makes the text written into buf count
        // as observed, so the formatting itself is measured.
        benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.13g", at(in, i++)));
        benchmark::ClobberMemory();
    }
}

void formatDoubleFmt(benchmark::State& state, const std::vector<double>& in) {
    std::size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        // format_to_n writes at most 64 characters into buf, matching the snprintf buffer.
        benchmark::DoNotOptimize(fmt::format_to_n(buf, sizeof buf, "{:.13g}", at(in, i++)));
        benchmark::ClobberMemory();
    }
}

// --- formatNumber(float) and "%.6g"

void formatSingleOurs(benchmark::State& state, const std::vector<float>& in) {
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(tally::formatNumber(at(in, i++)));
}

void formatSingleSnprintf(benchmark::State& state, const std::vector<float>& in) {
    std::size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(at(in, i++))));
        benchmark::ClobberMemory();
    }
}

void formatSingleFmt(benchmark::State& state, const std::vector<float>& in) {
    std::size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            fmt::format_to_n(buf, sizeof buf, "{:.6g}", static_cast<double>(at(in, i++))));
        benchmark::ClobberMemory();
    }
}

// The six-digit rounding alone, in 64-bit-significand steps.
void roundSingleOurs(benchmark::State& state, const std::vector<float>& in) {
    std::size_t i = 0;
    // Measures the rounding with no text produced. Comparing it with formatSingleOurs shows what
    // the text building adds.
    for (auto _ : state) benchmark::DoNotOptimize(tally::roundToSixDigits(at(in, i++)));
}

// --- parseNumber and strtod

void parseOurs(benchmark::State& state, const std::vector<std::string>& in) {
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(tally::parseNumber(at(in, i++)));
}

void parseStrtod(benchmark::State& state, const std::vector<std::string>& in) {
    std::size_t i = 0;
    // c_str gives strtod the NUL-terminated text it needs. The end pointer is not asked for.
    for (auto _ : state) benchmark::DoNotOptimize(std::strtod(at(in, i++).c_str(), nullptr));
}

// --- one won hand with the default settings on a table with a few rows

void settleHandDefaults(benchmark::State& state) {
    const tally::SettlementSettings settings;      // "6", "3", "0.5"
    const std::string title = "\xBC\xD7\xB7\xBD";  // 甲方
    const tally::LastRowCells lastRow = {"12", "4.5", "-1.5", "-2", "-1"};
    // hu runs 6, 7, ... 30 and then back to 6, so successive iterations settle 25 different values
    // instead of one repeated input.
    std::int32_t hu = 6;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tally::settleHand(1, tally::PlayerMode::FourPlayers, settings, hu,
                                                   title, lastRow, 12, "3"));
        hu = hu == 30 ? 6 : hu + 1;
    }
}

// Built during static initialization, before main. Generating the inputs is timed by no benchmark.
const std::vector<double> kTypicalDoubles = typicalDoubles();
const std::vector<double> kRandomDoubles = randomDoubles();
const std::vector<float> kTypicalSingles = typicalSingles();
const std::vector<float> kRandomSingles = randomSingles();
const std::vector<std::string> kShortTexts = shortTexts();
const std::vector<std::string> kLongTexts = longTexts();
const std::vector<std::string> kHugeTexts = hugeTexts();

// BENCHMARK_CAPTURE registers each run as "function/label", e.g. "formatDoubleOurs/typical".
// printRatios looks times up by exactly these names.
BENCHMARK_CAPTURE(formatDoubleOurs, typical, kTypicalDoubles);
BENCHMARK_CAPTURE(formatDoubleSnprintf, typical, kTypicalDoubles);
BENCHMARK_CAPTURE(formatDoubleFmt, typical, kTypicalDoubles);
BENCHMARK_CAPTURE(formatDoubleOurs, random, kRandomDoubles);
BENCHMARK_CAPTURE(formatDoubleSnprintf, random, kRandomDoubles);
BENCHMARK_CAPTURE(formatDoubleFmt, random, kRandomDoubles);

BENCHMARK_CAPTURE(formatSingleOurs, typical, kTypicalSingles);
BENCHMARK_CAPTURE(formatSingleSnprintf, typical, kTypicalSingles);
BENCHMARK_CAPTURE(formatSingleFmt, typical, kTypicalSingles);
// roundSingleOurs and settleHandDefaults have no row in printRatios, so they appear only in the
// usual table.
BENCHMARK_CAPTURE(roundSingleOurs, typical, kTypicalSingles);
BENCHMARK_CAPTURE(formatSingleOurs, random, kRandomSingles);
BENCHMARK_CAPTURE(formatSingleSnprintf, random, kRandomSingles);
BENCHMARK_CAPTURE(formatSingleFmt, random, kRandomSingles);
BENCHMARK_CAPTURE(roundSingleOurs, random, kRandomSingles);

BENCHMARK_CAPTURE(parseOurs, short, kShortTexts);
BENCHMARK_CAPTURE(parseStrtod, short, kShortTexts);
BENCHMARK_CAPTURE(parseOurs, seventeenDigits, kLongTexts);
BENCHMARK_CAPTURE(parseStrtod, seventeenDigits, kLongTexts);
BENCHMARK_CAPTURE(parseOurs, eightHundredDigits, kHugeTexts);
BENCHMARK_CAPTURE(parseStrtod, eightHundredDigits, kHugeTexts);

BENCHMARK(settleHandDefaults);

// Passes every result on to the usual display and keeps the CPU times: the
// medians when there are repetitions, else the one run.
class RatioRecorder : public benchmark::BenchmarkReporter {
public:
    explicit RatioRecorder(benchmark::BenchmarkReporter* display) : display_(display) {}

    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
    // Plain iteration runs go to single_. Of the aggregates, only the median is kept. With
    // repetitions, single_ is overwritten by each repetition, but medians are used then. The runs
    // are passed on unchanged, so the table looks as it would without the recorder.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Iteration)
                single_[name] = r.GetAdjustedCPUTime();
            else if (r.aggregate_name == "median")
                median_[name] = r.GetAdjustedCPUTime();
        }
        display_->ReportRuns(runs);
    }
    void Finalize() override { display_->Finalize(); }

    // Our time, and theirs over ours, for each conversion and each of the
    // others that ran beside it: below the table, or on the error stream
    // when the results go out as JSON or CSV.
    void printRatios() const {
        // Only the console reporter's stdout is shared with the ratios. Any other display sends
        // them to stderr, leaving stdout holding only the machine-readable results.
        std::FILE* out = dynamic_cast<benchmark::ConsoleReporter*>(display_) ? stdout : stderr;
        struct Comparison {
            const char* what;
            const char* ours;
            const char* library;  // the C library's call
            const char* fmt;      // {fmt}, where it has one
        };
        // The three parse rows have no {fmt} column. A null fmt also selects the "strtod" label in
        // the printed line.
        const Comparison comparisons[] = {
            {"double, money-like", "formatDoubleOurs/typical", "formatDoubleSnprintf/typical",
             "formatDoubleFmt/typical"},
            {"double, random bits", "formatDoubleOurs/random", "formatDoubleSnprintf/random",
             "formatDoubleFmt/random"},
            {"single, typical", "formatSingleOurs/typical", "formatSingleSnprintf/typical",
             "formatSingleFmt/typical"},
            {"single, random bits", "formatSingleOurs/random", "formatSingleSnprintf/random",
             "formatSingleFmt/random"},
            {"parse, short", "parseOurs/short", "parseStrtod/short", nullptr},
            {"parse, 17 digits", "parseOurs/seventeenDigits", "parseStrtod/seventeenDigits",
             nullptr},
            {"parse, 800 digits", "parseOurs/eightHundredDigits", "parseStrtod/eightHundredDigits",
             nullptr},
        };
        bool header = false;
        for (const Comparison& c : comparisons) {
            const double ours = cpuTime(c.ours);
            const double library = cpuTime(c.library);
            // cpuTime returns 0 for a name that did not run, e.g. one left out by
            // --benchmark_filter. Such a row is skipped rather than divided by zero.
            if (ours <= 0 || library <= 0) continue;
            // The header is printed once, and only if at least one row has both times.
            if (!header) {
                std::fprintf(out, "\nOurs against the others, their CPU time over ours (%s):\n",
                             median_.empty() ? "one run each" : "medians");
                header = true;
            }
            // Their time over ours: ours at 20 ns and snprintf at 90 ns prints 4.50x.
            std::fprintf(out, "%-22s ours %7.1f ns   %-8s %5.2fx", c.what, ours,
                         c.fmt ? "snprintf" : "strtod", library / ours);
            if (c.fmt && cpuTime(c.fmt) > 0)
                std::fprintf(out, "   {fmt} %5.2fx", cpuTime(c.fmt) / ours);
            std::fprintf(out, "\n");
        }
    }

private:
    double cpuTime(const std::string& name) const {
        // Once any median exists, every lookup uses medians, so one table never mixes medians with
        // single runs.
        const auto& times = median_.empty() ? single_ : median_;
        const auto it = times.find(name);
        return it == times.end() ? 0 : it->second;
    }

    // The reporter that draws the usual table; every callback is forwarded to it.
    benchmark::BenchmarkReporter* display_;
    // CPU time of the last plain run under each name.
    std::map<std::string, double> single_;
    // CPU time of the median aggregate under each name, filled only when repetitions ran.
    std::map<std::string, double> median_;
};

}  // namespace

int main(int argc, char** argv) {
    // Initialize removes the benchmark flags from argv. Anything left over is reported and ends
    // the program with exit code 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioRecorder recorder(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&recorder);
    // Called only after every benchmark has run, since each ratio needs both times.
    recorder.printRatios();
    benchmark::Shutdown();
    return 0;
}
