// The table operations at 10 and at 100,000 rows, on the real window (Qt's
// offscreen platform unless another is chosen), and the memory a row takes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <memory>
#include <string>

#include "gbk.hpp"
#include "main_window.hpp"
#include "table_ops.hpp"
#include "tally_list.hpp"

using namespace suanpan;

namespace {

const std::string kSummary = toGbk(QString::fromUtf16(u"甲方胡06胡,每人出:0.5元,共收:1.5元"));

void writeRow(TallyList& list, int row) {
    writeCell(list, row, 0, std::to_string(row + 1));
    writeCell(list, row, 1, "1.5");
    writeCell(list, row, 2, "-0.5");
    writeCell(list, row, 3, "-0.5");
    writeCell(list, row, 4, "-0.5");
    writeCell(list, row, 5, kSummary);
}

// A shown window whose table holds `rows` rows.
std::unique_ptr<MainWindow> windowWithRows(int rows) {
    auto window = std::make_unique<MainWindow>();
    window->onWindowCreated();
    window->show();
    TallyList& list = *window->tallyList();
    for (int r = 0; r < rows; ++r) writeRow(list, appendEmptyRow(list));
    QApplication::processEvents();
    return window;
}

void appendRowAndWriteCells(benchmark::State& state) {
    const auto window = windowWithRows(int(state.range(0)));
    TallyList& list = *window->tallyList();
    for (auto _ : state) {
        const int row = appendEmptyRow(list);
        writeRow(list, row);
        state.PauseTiming();
        deleteRow(list, row);
        state.ResumeTiming();
    }
}

void readCellOfLastRow(benchmark::State& state) {
    const auto window = windowWithRows(int(state.range(0)));
    const TallyList& list = *window->tallyList();
    const int last = countRows(list) - 1;
    for (auto _ : state) {
        for (int c = 0; c < 6; ++c) benchmark::DoNotOptimize(readCell(list, last, c));
    }
}

void deleteMiddleRow(benchmark::State& state) {
    const auto window = windowWithRows(int(state.range(0)));
    TallyList& list = *window->tallyList();
    for (auto _ : state) {
        deleteRow(list, countRows(list) / 2);
        state.PauseTiming();
        writeRow(list, appendEmptyRow(list));
        state.ResumeTiming();
    }
}

// From the top to the last row. The list is made a few rows high, so that
// ten rows do not all fit and both sizes of table really scroll.
void scrollLastRowIntoView(benchmark::State& state) {
    const auto window = windowWithRows(int(state.range(0)));
    TallyList& list = *window->tallyList();
    list.resize(list.width(), list.horizontalHeader()->height() + 4 * list.rowHeight());
    QApplication::processEvents();
    const int last = countRows(list) - 1;
    for (auto _ : state) {
        state.PauseTiming();
        list.verticalScrollBar()->setValue(0);
        state.ResumeTiming();
        scrollRowIntoView(list, last);
    }
    if (list.verticalScrollBar()->value() == 0) state.SkipWithError("the list did not scroll");
}

// Heap bytes per row of a filled table, the view's share included.
void memoryPerRow(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        auto window = windowWithRows(0);
        const std::size_t before = mallinfo2().uordblks;
        TallyList& list = *window->tallyList();
        for (int r = 0; r < rows; ++r) writeRow(list, appendEmptyRow(list));
        QApplication::processEvents();
        const std::size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_row"] = double(after - before) / rows;
    }
}

}  // namespace

BENCHMARK(appendRowAndWriteCells)->Arg(10)->Arg(100000);
BENCHMARK(readCellOfLastRow)->Arg(10)->Arg(100000);
BENCHMARK(deleteMiddleRow)->Arg(10)->Arg(100000);
BENCHMARK(scrollLastRowIntoView)->Arg(10)->Arg(100000);
BENCHMARK(memoryPerRow)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
