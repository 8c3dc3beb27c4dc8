/*
 * Thin free functions that work on the evening behind a tally list, or on a status bar's parts.
 * Reads and writes pass GBK text and indices straight to the evening, which handles out-of-range
 * values; only scrolling checks the row itself.
 */
#include "table_ops.hpp"

#include "counter_status_bar.hpp"
#include "tally_list.hpp"

namespace suanpan {

namespace {

// Valid rows run from 0 to the evening's row count minus 1.
bool isRow(const TallyList& list, int row) { return row >= 0 && row < countRows(list); }

}  // namespace

int countRows(const TallyList& list) { return list.evening().rowCount(); }

int appendEmptyRow(TallyList& list) { return list.evening().appendRow(); }

void writeCell(TallyList& list, int row, int column, std::string_view text) {
    // The view is copied into a string that the evening keeps.
    list.evening().setCell(row, column, std::string(text));
}

std::string readCell(const TallyList& list, int row, int column) {
    return list.evening().cell(row, column);
}

void deleteRow(TallyList& list, int row) { list.evening().takeRow(row); }

void deleteAllRows(TallyList& list) { list.evening().takeAllRows(); }

void scrollRowIntoView(TallyList& list, int row) {
    // A row that does not exist is never scrolled to.
    if (!isRow(list, row)) return;
    list.ensureRowVisible(row);
}

int currentRow(const TallyList& list) { return list.evening().selected(); }

// Only the evening's selection changes here; the list reflects it through its selectedChanged
// connection.
void setCurrentRow(TallyList& list, int row) { list.evening().setSelected(row); }

std::string columnHeading(const TallyList& list, int column) {
    return list.evening().columnHeading(column);
}

void focusTable(TallyList& list) { list.setFocus(Qt::OtherFocusReason); }

std::string readPart(const CounterStatusBar& bar, int part) { return bar.partText(part); }

void writePart(CounterStatusBar& bar, int part, std::string_view text) {
    // Counter parts end up in the evening's counters, and caption parts stay in the bar.
    bar.setPartText(part, std::string(text));
}

}  // namespace suanpan
