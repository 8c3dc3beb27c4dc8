// The operations on the tally table and the counter status bar: on the
// evening that each shows (a cell written here is the evening's, and shows
// in every control that shows it). Texts are GBK. Rows, columns and parts
// count from 0; an index that names nothing makes a write do nothing and a
// read give the empty text or -1.
#pragma once

#include <string>
#include <string_view>

namespace suanpan {

class TallyList;
class CounterStatusBar;

int countRows(const TallyList& list);
// Appends a row of empty cells after the last one and returns its index.
int appendEmptyRow(TallyList& list);
void writeCell(TallyList& list, int row, int column, std::string_view text);
std::string readCell(const TallyList& list, int row, int column);
// The rows below move up by one.
void deleteRow(TallyList& list, int row);
void deleteAllRows(TallyList& list);
// Scrolls until the whole row is visible.
void scrollRowIntoView(TallyList& list, int row);
// The first selected row from the top, or -1.
int currentRow(const TallyList& list);
// Selects the row and makes it the current one, dropping the previous
// selection; -1 (or less) leaves no row selected or current. A row past the
// last is ignored. Never scrolls and never moves the keyboard focus.
void setCurrentRow(TallyList& list, int row);
// At most 1023 bytes, cut before a character that would not fit whole.
std::string columnHeading(const TallyList& list, int column);
void focusTable(TallyList& list);

std::string readPart(const CounterStatusBar& bar, int part);
void writePart(CounterStatusBar& bar, int part, std::string_view text);

}  // namespace suanpan
