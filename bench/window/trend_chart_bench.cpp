// The trend chart of an evening of 10 to 10,000 rows of four seats: taking
// the rows, drawing the chart at 640 x 400, and finding the point under the
// pointer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <array>
#include <random>

#include "book/trend_chart.hpp"

using namespace suanpan;

namespace {

// A random evening of won hands, with a reset row halfway.
TrendData evening(int rows) {
    TrendData data;
    data.seats = {
        {1, u"甲方（老王）"_qs}, {2, u"乙方"_qs}, {3, u"丙方"_qs}, {4, u"丁方（小李）"_qs}};
    std::array<double, 4> balance{};
    std::mt19937 next(7);  // the same evening every run
    for (int r = 0; r < rows; ++r) {
        TrendRow row{
            QString::number(r + 1), u"甲方胡06胡,每人出:0.5元,共收:1.5元"_qs, r == rows / 2, {}};
        if (row.reset) balance = {};
        const int winner = int(next() % 4);
        const double pay = 0.5 * (1 + next() % 4);
        for (int s = 0; s < 4; ++s) {
            if (!row.reset) balance[s] += s == winner ? 3 * pay : -pay;
            row.balances[s] = balance[s];
        }
        data.rows.push_back(std::move(row));
    }
    return data;
}

void setData(benchmark::State& state) {
    const TrendData data = evening(int(state.range(0)));
    TrendChart chart;
    for (auto _ : state) chart.setData(data);
}

void drawChart(benchmark::State& state) {
    TrendChart chart;
    chart.setData(evening(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(chart.image(QSize(640, 400)));
}

void rowUnderPointer(benchmark::State& state) {
    TrendChart chart;
    chart.setData(evening(int(state.range(0))));
    chart.resize(640, 400);
    for (auto _ : state) benchmark::DoNotOptimize(chart.rowAt(QPointF(320, 200)));
}

}  // namespace

BENCHMARK(setData)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(drawChart)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(rowUnderPointer)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
