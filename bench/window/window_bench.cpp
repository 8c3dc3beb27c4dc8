// The table operations at 10 and at 100,000 rows, on the real window (Qt's
// offscreen platform unless another is chosen), and the memory a row takes;
// a won hand with the evening kept on disk, at 10 and at 10,000 rows and as
// many entries in its journal.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPaintEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "book/book_window.hpp"
#include "modal_driver.hpp"
#include "started_window.hpp"
#include "table/table_ops.hpp"
#include "table/tally_list.hpp"
#include "text/gbk.hpp"

using namespace suanpan;
using namespace suanpan::testing;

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

// A started window, with nothing kept, whose table holds `rows` rows.
StartedWindow windowWithRows(benchmark::State& state, int rows) {
    StartedWindow window;
    window.buildKeepingNothing();
    if (!window.start()) state.SkipWithError("the window did not start");
    TallyList& list = *window->tallyList();
    for (int r = 0; r < rows; ++r) writeRow(list, appendEmptyRow(list));
    QApplication::processEvents();
    return window;
}

void appendRowAndWriteCells(benchmark::State& state) {
    const auto window = windowWithRows(state, int(state.range(0)));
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
    const auto window = windowWithRows(state, int(state.range(0)));
    const TallyList& list = *window->tallyList();
    const int last = countRows(list) - 1;
    for (auto _ : state) {
        for (int c = 0; c < 6; ++c) benchmark::DoNotOptimize(readCell(list, last, c));
    }
}

void deleteMiddleRow(benchmark::State& state) {
    const auto window = windowWithRows(state, int(state.range(0)));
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
    const auto window = windowWithRows(state, int(state.range(0)));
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
        auto window = windowWithRows(state, 0);
        const std::size_t before = mallinfo2().uordblks;
        TallyList& list = *window->tallyList();
        for (int r = 0; r < rows; ++r) writeRow(list, appendEmptyRow(list));
        QApplication::processEvents();
        const std::size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_row"] = double(after - before) / rows;
    }
}

using Clock = std::chrono::steady_clock;

// Answers every prompt that opens while it lives with 12 and Enter, noting
// in `answered` when Enter was pressed. The script answers from a timer, as
// the poll that the figures were first taken with did: an answer from a
// posted event (ModalAnswer) has the closing prompt's own posted events
// handled before the prompt's loop ends, within the time measured.
struct TimedAnswers {
    Clock::time_point answered;
    ModalScript script{[this](QWidget* prompt) {
        QLineEdit* edit = promptEdit(prompt);
        edit->setText(QStringLiteral("12"));
        answered = Clock::now();
        QTest::keyClick(edit, Qt::Key_Return);
    }};
};

// Notes when a paint of the list's rows has covered a given rectangle.
class PaintWatch final : public QObject {
public:
    QRect awaited;
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !awaited.isEmpty() &&
            static_cast<QPaintEvent*>(event)->region().contains(awaited)) {
            painted = true;
        }
        return false;
    }
};

double percentile(std::vector<double> v, std::size_t p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * p / 100)];
}

// A won hand with the evening kept on disk, each command synced before it
// returns. The file holds an evening of `rows` hands (a journal of as many
// entries), restored at start; each timed hand is undone again. Reported,
// median and 99th percentile:
// - from Enter in the prompt to the command's return, what the user waits
//   for: the prompt's closing, the settlement, the new row, the counters
//   and the journal entry stored (median_ms, p99_ms);
// - the store's share: its transaction, from the row in the evening to the
//   return (store_median_ms, store_p99_ms);
// - from Enter to the end of the paint that shows the new row
//   (painted_median_ms, painted_p99_ms).
void wonHandKeptOnDisk(benchmark::State& state) {
    const int rows = int(state.range(0));
    QTemporaryDir data;
    QProcess stored;
    stored.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../startup/stored_evening"),
        {data.path(), QString::number(rows)});
    if (!stored.waitForFinished(600000) || stored.exitCode() != 0) {
        state.SkipWithError("stored_evening did not make the evening");
        return;
    }
    StartedWindow window(data.path());
    // Connected before the keeper: when the row is in the evening and the
    // store's transaction begins.
    Clock::time_point inEvening;
    QObject::connect(&window->history(), &History::performed,
                     [&inEvening] { inEvening = Clock::now(); });
    TallyList& list = *window->tallyList();
    if (!window.start() || !window.keeper()->keeping() || countRows(list) != rows) {
        state.SkipWithError("the kept evening was not restored");
        return;
    }
    PaintWatch watch;
    list.viewport()->installEventFilter(&watch);
    QApplication::processEvents();
    std::vector<double> ms, storeMs, paintedMs;
    TimedAnswers answers;
    for (auto _ : state) {
        watch.painted = false;
        watch.awaited = {};
        window->onSeatWon(1);
        const auto done = Clock::now();
        watch.awaited = list.visualRect(list.model()->index(rows, 0));
        while (!watch.painted) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto painted = Clock::now();
        const std::chrono::duration<double, std::milli> took = done - answers.answered;
        state.SetIterationTime(took.count() / 1000);
        ms.push_back(took.count());
        storeMs.push_back(std::chrono::duration<double, std::milli>(done - inEvening).count());
        paintedMs.push_back(
            std::chrono::duration<double, std::milli>(painted - answers.answered).count());
        window->onUndo();
    }
    QApplication::processEvents();
    if (countRows(list) != rows || !window.keeper()->keeping()) {
        state.SkipWithError("a hand was not settled, undone or stored");
        return;
    }
    state.counters["median_ms"] = percentile(ms, 50);
    state.counters["p99_ms"] = percentile(ms, 99);
    state.counters["store_median_ms"] = percentile(storeMs, 50);
    state.counters["store_p99_ms"] = percentile(storeMs, 99);
    state.counters["painted_median_ms"] = percentile(paintedMs, 50);
    state.counters["painted_p99_ms"] = percentile(paintedMs, 99);
}

// A folder holding the file of `evenings` evenings, the last of `rows`
// hands and not finished; made once for every benchmark of the run. Empty
// when it could not be made.
QString keptFolder(int rows, int evenings) {
    static QTemporaryDir made;
    const QString kept = made.filePath(QStringLiteral("%1-%2").arg(rows).arg(evenings));
    if (!QFileInfo::exists(QDir(kept).filePath(TallyStore::fileName()))) {
        QProcess stored;
        stored.start(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../startup/stored_evening"),
            {kept, QString::number(rows), QString::number(evenings)});
        if (!stored.waitForFinished(600000) || stored.exitCode() != 0) return {};
    }
    return kept;
}

// Starts `window` with the evening kept in `folder`: `evenings` evenings,
// the last of `rows` hands, restored (是 at start). False when they were
// not made or not restored.
bool startRestored(StartedWindow& window, const QString& folder, int rows, int evenings) {
    const QString kept = keptFolder(rows, evenings);
    const QString file = TallyStore::fileName();
    if (kept.isEmpty() || !QFile::copy(QDir(kept).filePath(file), QDir(folder).filePath(file))) {
        return false;
    }
    window.build(folder);
    return window.start() && window.keeper()->keeping() && window->evening().rowCount() == rows;
}

// Opening the file and making its kept evening of `rows` hands again, as
// the program does on a thread of its own while its window is built: the
// journal read and replayed into the evening and its commands.
void keptEveningOpens(benchmark::State& state) {
    const int rows = int(state.range(0));
    const QString kept = keptFolder(rows, 1);
    if (kept.isEmpty()) {
        state.SkipWithError("stored_evening did not make the evening");
        return;
    }
    for (auto _ : state) {
        auto store = std::make_unique<TallyStore>(kept);
        OpenedStore opened = openStore(*store);
        if (opened.keptFault != StoreFault::None || !opened.kept ||
            opened.kept->rowCount() != rows || opened.keptCommands.done != std::size_t(rows)) {
            state.SkipWithError("the kept evening was not made again");
            return;
        }
        state.PauseTiming();  // not its undoing
        opened = {};
        store.reset();
        state.ResumeTiming();
    }
}

// Waits until `widget` has painted, and gives the time then.
Clock::time_point paintedAt(QWidget& widget) {
    struct Watch final : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) painted = true;
            return false;
        }
    } watch;
    // An opaque child (the chart) repaints without its parent.
    QList<QWidget*> watched = widget.findChildren<QWidget*>();
    watched << &widget;
    for (QWidget* w : watched) w->installEventFilter(&watch);
    while (!watch.painted) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (QWidget* w : watched) w->removeEventFilter(&watch);
    return Clock::now();
}

// The 账本 window with an evening of 10,000 hands and 100 evenings kept,
// built afresh each time: from the command (Ctrl+B) to the end of the
// first paint of 结算 (argument 0); then from a click on 走势图 (1) or
// 历次记录 (2) to the end of that tab's first paint.
void bookOpens(benchmark::State& state) {
    QTemporaryDir data;
    StartedWindow window;
    if (!startRestored(window, data.path(), 10000, 100)) {
        state.SkipWithError("the kept evenings were not made or restored");
        return;
    }
    const int tab = int(state.range(0));
    std::vector<double> ms;
    for (auto _ : state) {
        auto began = Clock::now();
        window->onOpenBook();
        BookWindow& book = *window->bookWindow();
        auto painted = paintedAt(*book.tabs()->currentWidget());
        if (tab > 0) {
            began = Clock::now();
            book.tabs()->setCurrentIndex(tab);
            painted = paintedAt(*book.tabs()->currentWidget());
        }
        const std::chrono::duration<double, std::milli> took = painted - began;
        state.SetIterationTime(took.count() / 1000);
        ms.push_back(took.count());
        delete &book;  // the next opening builds the window again
        QApplication::processEvents();
    }
    state.counters["median_ms"] = percentile(ms, 50);
    state.counters["p99_ms"] = percentile(ms, 99);
}

// A won hand shown in the open 账本 window, on each tab: from the command's
// return to the end of the tab's paint that shows it.
void bookFollowsAHand(benchmark::State& state) {
    QTemporaryDir data;
    StartedWindow window;
    if (!startRestored(window, data.path(), 10000, 100)) {
        state.SkipWithError("the kept evenings were not made or restored");
        return;
    }
    window->onOpenBook();
    BookWindow& book = *window->bookWindow();
    book.tabs()->setCurrentIndex(int(state.range(0)));
    QApplication::processEvents();
    TimedAnswers answers;
    std::vector<double> ms;
    for (auto _ : state) {
        window->onSeatWon(2);
        const auto began = Clock::now();
        const auto painted = paintedAt(*book.tabs()->currentWidget());
        const std::chrono::duration<double, std::milli> took = painted - began;
        state.SetIterationTime(took.count() / 1000);
        ms.push_back(took.count());
        window->onUndo();
        QApplication::processEvents();
    }
    state.counters["median_ms"] = percentile(ms, 50);
    state.counters["p99_ms"] = percentile(ms, 99);
}

}  // namespace

BENCHMARK(bookOpens)->DenseRange(0, 2)->UseManualTime()->Iterations(20)->Unit(
    benchmark::kMillisecond);
BENCHMARK(bookFollowsAHand)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(wonHandKeptOnDisk)
    ->Arg(10)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(keptEveningOpens)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);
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
