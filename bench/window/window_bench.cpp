// The table operations at 10 and at 100,000 rows, on the real window (Qt's
// offscreen platform unless another is chosen), and the memory a row takes;
// a won hand with the evening kept on disk, at 10 and at 10,000 rows.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "evening_keeper.hpp"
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

using Clock = std::chrono::steady_clock;

// Answers every prompt that opens with `hu` and Enter, while `on` is set,
// noting in `answered` when Enter was pressed.
void answerPrompts(const QString& hu, const bool& on, Clock::time_point& answered) {
    QTimer::singleShot(0, qApp, [&hu, &on, &answered] {
        if (!on) return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            if (auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("valueEdit"))) {
                edit->setText(hu);
                answered = Clock::now();
                QTest::keyClick(edit, Qt::Key_Return);
            }
        }
        answerPrompts(hu, on, answered);
    });
}

// A won hand: the time from Enter in the prompt to the command's return,
// which is what the user waits for. It covers the prompt's closing, the
// settlement, the new row, the counters and the row stored on disk (one
// transaction, synced). The table holds `rows` rows, all kept; the new row
// is deleted again between the timed hands. Reports the median and the
// 99th percentile of the hands' times besides the mean.
void wonHandKeptOnDisk(benchmark::State& state) {
    QTemporaryDir data;
    const auto window = windowWithRows(int(state.range(0)));
    EveningKeeper keeper(*window, data.path());
    // Connected before the keeper: when the row is in the window and the
    // store's transaction begins.
    Clock::time_point shown;
    QObject::connect(window.get(), &MainWindow::rowAppended, [&shown] { shown = Clock::now(); });
    keeper.start();
    if (!keeper.store().isOpen()) {
        state.SkipWithError("the store did not open");
        return;
    }
    const QString hu = QStringLiteral("12");
    bool answering = true;
    Clock::time_point answered;
    answerPrompts(hu, answering, answered);
    TallyList& list = *window->tallyList();
    std::vector<double> ms, storeMs;
    for (auto _ : state) {
        window->onSeatWon(1);
        const auto done = Clock::now();
        const std::chrono::duration<double, std::milli> took = done - answered;
        state.SetIterationTime(took.count() / 1000);
        ms.push_back(took.count());
        storeMs.push_back(std::chrono::duration<double, std::milli>(done - shown).count());
        window->onDeleteCurrent();
    }
    answering = false;
    QApplication::processEvents();
    if (countRows(list) != state.range(0) || !keeper.store().isOpen()) {
        state.SkipWithError("a hand was not settled or not stored");
        return;
    }
    const auto percentile = [](std::vector<double>& v, std::size_t p) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * p / 100)];
    };
    state.counters["median_ms"] = percentile(ms, 50);
    state.counters["p99_ms"] = percentile(ms, 99);
    // The store's share: its transaction, from the row shown to the return.
    state.counters["store_median_ms"] = percentile(storeMs, 50);
    state.counters["store_p99_ms"] = percentile(storeMs, 99);
}

}  // namespace

BENCHMARK(wonHandKeptOnDisk)->Arg(10)->Arg(10000)->UseManualTime()->Iterations(500)
    ->Unit(benchmark::kMillisecond);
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
