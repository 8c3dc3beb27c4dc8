/*
 * Gives callers a free-function interface to a TallyList and a CounterStatusBar, in GBK byte
 * strings and plain row numbers. Each call is forwarded to the list's TallyModel, its selection
 * model or the bar. Out-of-range rows are left to the model, which reads them as empty and ignores
 * writes, except where a function checks first.
 */
#include "table_ops.hpp"

#include <QItemSelectionModel>

#include "counter_status_bar.hpp"
#include "tally_list.hpp"

namespace suanpan {

namespace {

constexpr std::size_t kHeadingLimit = 1023;

bool isRow(const TallyList& list, int row) {
    return row >= 0 && row < list.tallyModel().rowCount();
}

// The longest prefix of at most `limit` bytes that does not end inside a
// two-byte GBK character.
std::string_view wholeCharacters(std::string_view text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        const auto b = static_cast<unsigned char>(text[end]);
        // A byte from 0x81 up, other than 0xFF, takes the next byte with it; a lead byte that is
        // the text's last byte counts alone. With limit 2 and bytes 41 B0 A1 42, the first step
        // reaches end 1, and the pair would then reach 3, so the prefix is the single byte 41.
        const std::size_t width = (b >= 0x81 && b != 0xFF && end + 1 < text.size()) ? 2 : 1;
        if (end + width > limit) break;
        end += width;
    }
    return text.substr(0, end);
}

}  // namespace

int countRows(const TallyList& list) { return list.tallyModel().rowCount(); }

int appendEmptyRow(TallyList& list) { return list.tallyModel().appendRow(); }

void writeCell(TallyList& list, int row, int column, std::string_view text) {
    list.tallyModel().setCell(row, column, std::string(text));
}

std::string readCell(const TallyList& list, int row, int column) {
    return list.tallyModel().cell(row, column);
}

void deleteRow(TallyList& list, int row) { list.tallyModel().removeRow(row); }

void deleteAllRows(TallyList& list) { list.tallyModel().removeAll(); }

void scrollRowIntoView(TallyList& list, int row) {
    if (!isRow(list, row)) return;
    list.ensureRowVisible(row);
}

int currentRow(const TallyList& list) {
    const QItemSelectionModel* selection = list.selectionModel();
    int first = -1;
    // Takes the lowest top row over all selection ranges; an empty selection leaves -1.
    for (const QItemSelectionRange& range : selection->selection()) {
        if (first < 0 || range.top() < first) first = range.top();
    }
    return first;
}

void setCurrentRow(TallyList& list, int row) {
    // A row past the end leaves the selection as it is; a negative row clears it below.
    if (row >= countRows(list)) return;
    QItemSelectionModel* selection = list.selectionModel();
    // The view scrolls to a new current index on its own; not here.
    const bool autoScroll = list.hasAutoScroll();
    list.setAutoScroll(false);
    if (row < 0) {
        selection->clear();
    } else {
        selection->setCurrentIndex(list.tallyModel().index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Restores the earlier setting rather than true, so a list whose auto-scroll was off stays
    // off.
    list.setAutoScroll(autoScroll);
}

std::string columnHeading(const TallyList& list, int column) {
    return std::string(wholeCharacters(list.tallyModel().heading(column), kHeadingLimit));
}

void focusTable(TallyList& list) { list.setFocus(Qt::OtherFocusReason); }

std::string readPart(const CounterStatusBar& bar, int part) { return bar.partText(part); }

void writePart(CounterStatusBar& bar, int part, std::string_view text) {
    bar.setPartText(part, std::string(text));
}

}  // namespace suanpan
