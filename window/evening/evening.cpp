/*
 * Holds the evening's state and sends a signal for each change, so that views follow the model.
 * Rows live in a RowStore beside a count of reset rows, which each insert and take keeps in step,
 * so handRowCount needs no scan. The selected index moves with each insertion or removal, so it
 * stays on the same row. The table, heading and ledger texts are GBK byte strings, while settings
 * and names are QString. rebuild silences signals during a batch of changes, then sends every
 * value's signal again.
 */
#include "evening.hpp"

#include <QSignalBlocker>

#include "text/gbk.hpp"

namespace suanpan {

namespace {

// Empty values returned by reference for indexes outside the table; they live for the whole
// program.
const std::string kEmpty;
const TallyRow kEmptyRow;

const char16_t* const kHeadings[kColumnCount] = {u"序号", u"甲方", u"乙方",
                                                 u"丙方", u"丁方", u"备注"};
// The default settings in Setting order: threshold, step, unit price.
const char16_t* const kDefaultSettings[kSettingCount] = {u"6", u"3", u"0.5"};

}  // namespace

Evening::Evening(QObject* parent) : QObject(parent) {
    for (int c = 0; c < kColumnCount; ++c)
        headings_[std::size_t(c)] = toGbk(QStringView(kHeadings[c]));
    for (int s = 0; s < kSettingCount; ++s)
        settings_[std::size_t(s)] = QString::fromUtf16(kDefaultSettings[s]);
}

Evening::~Evening() = default;

const TallyRow& Evening::row(int row) const {
    if (row < 0 || row >= rows_.size()) return kEmptyRow;
    return rows_.at(row);
}

const std::string& Evening::cell(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= kColumnCount) return kEmpty;
    return rows_.at(row).cells[std::size_t(column)];
}

tally::LastRowCells Evening::lastRowCells() const {
    tally::LastRowCells cells;
    // With no row, rowCount() - 1 is -1, and cell gives the empty text for each column.
    for (int c = 0; c < int(cells.size()); ++c) cells[std::size_t(c)] = cell(rowCount() - 1, c);
    return cells;
}

// Appending never moves the selection, because the new row comes after every existing one. Returns
// the new row's index.
int Evening::appendRow(std::unique_ptr<TallyRow> row) {
    const int at = rows_.size();
    emit rowsAboutToBeInserted(at, at);
    rows_.append(std::move(row));
    resetRows_ += rows_.at(at).reset;
    emit rowsInserted(at, at);
    return at;
}

void Evening::appendRows(RowList rows) {
    if (rows.empty()) return;
    const int first = rows_.size();
    // One signal pair covers all the new rows: with 3 rows already and 2 appended, it carries 3
    // and 4.
    emit rowsAboutToBeInserted(first, first + int(rows.size()) - 1);
    for (std::unique_ptr<TallyRow>& row : rows) {
        // A null row counts as a hand, not a reset.
        resetRows_ += row && row->reset;
        rows_.append(std::move(row));
    }
    emit rowsInserted(first, rows_.size() - 1);
}

void Evening::insertRow(int at, std::unique_ptr<TallyRow> row) {
    if (at < 0 || at > rows_.size()) return;
    emit rowsAboutToBeInserted(at, at);
    resetRows_ += row && row->reset;
    rows_.insert(at, std::move(row));
    // A selection at or below the insertion point moves down one: selection 2 with an insert at 1
    // becomes 3. A selection of -1 never shifts. selectedChanged follows rowsInserted, so views
    // already have the new row.
    const bool shifted = ledger_.selected >= at;
    if (shifted) ++ledger_.selected;
    emit rowsInserted(at, at);
    if (shifted) emit selectedChanged(ledger_.selected);
}

std::unique_ptr<TallyRow> Evening::takeRow(int row) {
    if (row < 0 || row >= rows_.size()) return nullptr;
    emit rowsAboutToBeRemoved(row, row);
    std::unique_ptr<TallyRow> taken = rows_.take(row);
    resetRows_ -= taken->reset;
    // The selection stays with the rows: a row below the one taken moves up
    // with it, and a selected row that is taken hands over to the row that
    // takes its place, or to the row above when it was the last.
    const int before = ledger_.selected;
    // Example with rows 0 to 3: taking row 1 while row 3 is selected gives 2, because 3 > 1.
    // Taking row 3 while it is selected leaves 3 rows, so the selection equals the size and
    // becomes 2. Taking the only row while it is selected gives -1.
    if (ledger_.selected > row || ledger_.selected == rows_.size()) --ledger_.selected;
    emit rowsRemoved(row, row);
    if (ledger_.selected != before) emit selectedChanged(ledger_.selected);
    return taken;
}

RowList Evening::takeAllRows() {
    if (rows_.size() == 0) return {};
    emit rowsAboutToBeRemoved(0, rows_.size() - 1);
    // Read before takeAll empties the store, for rowsRemoved.
    const int last = rows_.size() - 1;
    RowList rows = rows_.takeAll();
    resetRows_ = 0;
    // The selection is always cleared, but selectedChanged is sent only if a row was selected.
    const bool hadSelection = ledger_.selected >= 0;
    ledger_.selected = -1;
    emit rowsRemoved(0, last);
    if (hadSelection) emit selectedChanged(-1);
    return rows;
}

void Evening::setCell(int row, int column, std::string text) {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= kColumnCount) return;
    rows_.at(row).cells[std::size_t(column)] = std::move(text);
    emit cellChanged(row, column);
}

const std::string& Evening::heading(int column) const {
    if (column < 0 || column >= kColumnCount) return kEmpty;
    return headings_[std::size_t(column)];
}

std::string Evening::columnHeading(int column) const {
    constexpr std::size_t kHeadingLimit = 1023;
    const std::string& text = heading(column);
    std::size_t end = 0;
    while (end < text.size()) {
        const auto b = static_cast<unsigned char>(text[end]);
        // A GBK lead byte from 0x81 to 0xFE starts a two-byte character when another byte follows.
        // The cut falls before any character that would pass 1023 bytes: 1022 one-byte characters
        // followed by a two-byte one give 1022 bytes.
        const std::size_t width = (b >= 0x81 && b != 0xFF && end + 1 < text.size()) ? 2 : 1;
        if (end + width > kHeadingLimit) break;
        end += width;
    }
    return text.substr(0, end);
}

void Evening::setHeading(int column, std::string text) {
    if (column < 0 || column >= kColumnCount) return;
    headings_[std::size_t(column)] = std::move(text);
    emit headingChanged(column);
}

void Evening::setSummary(std::string text) {
    ledger_.summary = std::move(text);
    emit summaryChanged();
}

const std::string& Evening::counter(int part) const {
    return isCounterPart(part) ? ledger_.counter(part) : kEmpty;
}

void Evening::setCounter(int part, std::string text) {
    if (!isCounterPart(part)) return;
    ledger_.counter(part) = std::move(text);
    emit counterChanged(part);
}

void Evening::setSelected(int row) {
    // Any negative row is stored as -1. A row at or past rowCount() leaves the selection as it is
    // and sends nothing.
    if (row >= rows_.size()) return;
    ledger_.selected = row < 0 ? -1 : row;
    emit selectedChanged(ledger_.selected);
}

void Evening::setLedger(const LedgerState& ledger) {
    // Copied into the texts already here: a command's states stay its own,
    // and the texts' storage is used again.
    ledger_.summary = ledger.summary;
    ledger_.counters = ledger.counters;
    emit summaryChanged();
    for (int part : kCounterParts) emit counterChanged(part);
    // This goes through setSelected, so a selection past the rows is ignored.
    setSelected(ledger.selected);
}

void Evening::setSetting(Setting which, const QString& text) {
    QString& setting = settings_[std::size_t(which)];
    // Unlike the ledger texts, an unchanged setting sends no signal.
    if (setting == text) return;
    setting = text;
    emit settingChanged(which);
}

tally::SettlementSettings Evening::settlementSettings() const {
    // The typed texts are converted to GBK on each call; no number is parsed here.
    return {toGbk(setting(Setting::Threshold)), toGbk(setting(Setting::Step)),
            toGbk(setting(Setting::UnitPrice))};
}

void Evening::setMode(tally::PlayerMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    emit modeChanged(mode);
}

const QString& Evening::name(int seat) const {
    static const QString none;
    // Seats are counted from 1, so index 0 of names_ holds seat 1.
    return seat >= 1 && seat <= 4 ? names_[std::size_t(seat - 1)] : none;
}

void Evening::setName(int seat, const QString& name) {
    if (seat < 1 || seat > 4 || names_[std::size_t(seat - 1)] == name) return;
    names_[std::size_t(seat - 1)] = name;
    emit nameChanged(seat);
}

void Evening::setPaid(const PaidTransfer& transfer, bool paid) {
    // Ticking an already ticked transfer, or clearing one that is not ticked, changes nothing and
    // sends nothing.
    const bool changed = paid ? paid_.insert(transfer).second : paid_.erase(transfer) > 0;
    if (changed) emit paidChanged(transfer, paid);
}

void Evening::rebuild(const std::function<void()>& changes) {
    emit aboutToRebuild();
    {
        // The blocker ends with the changes, before the signals below are sent.
        const QSignalBlocker quiet(this);
        changes();
    }
    // The value signals follow even for unchanged values. Headings, cells and paid ticks get only
    // rebuilt.
    emit rebuilt();
    emit summaryChanged();
    for (int part : kCounterParts) emit counterChanged(part);
    emit selectedChanged(ledger_.selected);
    for (int s = 0; s < kSettingCount; ++s) emit settingChanged(Setting(s));
    emit modeChanged(mode_);
    for (int seat = 1; seat <= 4; ++seat) emit nameChanged(seat);
}

}  // namespace suanpan
