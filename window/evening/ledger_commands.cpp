/*
 * Turns each ledger command into a LedgerChange worked out from the evening as it stands, then
 * moves rows between that change and the evening. A builder copies the evening's ledger as
 * `before` and derives `after` from that copy. A command that adds a row also puts its new row
 * into `held`. apply moves the held row into the evening, or takes rows out into `held`; revert
 * does the reverse. Both end by setting the whole ledger, so calls must alternate: each reads
 * `held` as the other left it.
 */
#include "ledger_commands.hpp"

#include <variant>

#include "text/gbk.hpp"

namespace suanpan {

// For Hand and Reset, `held` has the one row the builder or the last revert put there, and it goes
// to the end of the table; the delete kinds keep what they take so revert can put it back.
void LedgerChange::apply(Evening& evening) {
    switch (kind) {
        case LedgerCommandKind::Hand:
        case LedgerCommandKind::Reset:
            evening.appendRow(std::move(held.front()));
            held.clear();
            break;
        case LedgerCommandKind::DeleteCurrent: held.push_back(evening.takeRow(row)); break;
        case LedgerCommandKind::DeleteAll: held = evening.takeAllRows(); break;
    }
    // The ledger comes after the rows, so an `after.selected` naming the appended row (index
    // rowCount before the append) points at a row that now exists.
    evening.setLedger(*after);
}

void LedgerChange::revert(Evening& evening) {
    switch (kind) {
        case LedgerCommandKind::Hand:
        case LedgerCommandKind::Reset:
            // Hand and Reset appended at the end, so the last row is theirs; it waits in `held`
            // for the next apply.
            held.push_back(evening.takeRow(evening.rowCount() - 1));
            break;
        case LedgerCommandKind::DeleteCurrent:
            // Inserting before the row now at `row` puts the taken row back ahead of the row that
            // had moved up into its place.
            evening.insertRow(row, std::move(held.front()));
            held.clear();
            break;
        case LedgerCommandKind::DeleteAll:
            // The table here is as DeleteAll left it, empty, so appending the held rows restores
            // their order.
            evening.appendRows(std::move(held));
            held.clear();
            break;
    }
    evening.setLedger(*before);
}

namespace {

// Assigned as a whole string: assigning "0" trips g++ 12's -Wrestrict.
const std::string kZero(1, '0');

// A state is never changed once shared; each change builds its `after` from a copy.
SharedLedger shared(LedgerState state) {
    return std::make_shared<const LedgerState>(std::move(state));
}

// Only kind and `before` are filled; row, seat, `after` and `held` are the caller's to set.
LedgerChange startChange(const Evening& evening, LedgerCommandKind kind) {
    LedgerChange change;
    change.kind = kind;
    change.before = shared(evening.ledger());
    return change;
}

}  // namespace

std::optional<LedgerChange> wonHand(const Evening& evening, int seat, std::int32_t hu,
                                    const QString& step) {
    const tally::PlayerMode mode = evening.mode();
    const int rowCount = evening.rowCount();
    // The last row's number and the balances of the seats in play.
    const tally::LastRowCells lastCells = evening.lastRowCells();
    // Only the number cell and the cells of seats in play are passed on, the rest left empty; with
    // playerCount(mode) at 3, cells 0 to 3 are copied.
    tally::LastRowCells last;
    const int cellsRead = 1 + playerCount(mode);
    for (int c = 0; c < cellsRead; ++c) last[std::size_t(c)] = lastCells[std::size_t(c)];
    tally::SettlementSettings settings = evening.settlementSettings();
    // The step given overrides the evening's stored one, encoded as GBK like the other settings.
    settings.step = toGbk(step);
    const auto outcome =
        tally::settleHand(seat, mode, settings, hu, evening.columnHeading(balanceColumn(seat)),
                          last, rowCount, evening.counter(winsPart(seat)));
    const auto* settled = std::get_if<tally::Settled>(&outcome);
    // Any outcome other than Settled gives no change, and the evening is left as it is.
    if (settled == nullptr) return std::nullopt;

    LedgerChange change = startChange(evening, LedgerCommandKind::Hand);
    change.seat = seat;
    change.hu = hu;
    change.row = rowCount;
    // Fields the hand does not touch, such as other seats' win counters, carry over from `before`.
    LedgerState after = *change.before;
    after.summary = settled->handSummary;
    after.counter(kHandsPart) = settled->handsText;
    after.counter(winsPart(seat)) = settled->winnerCounterText;
    // The new row's index is the old row count: on a table of 5 rows the hand selects row 5.
    after.selected = rowCount;
    change.after = shared(std::move(after));
    auto row = std::make_unique<TallyRow>();
    row->cells = settled->newRow;
    // The 备注 cell holds the account line as the window shows it.
    row->cells[kNoteColumn] = toGbk(fromGbk(settled->handSummary));
    change.held.push_back(std::move(row));
    return change;
}

TallyRow resetRow() {
    TallyRow row;
    // Cells 0 up to the note column, the number and the four balances, all read "0".
    for (int c = 0; c < kNoteColumn; ++c) row.cells[std::size_t(c)] = kZero;
    row.cells[kNoteColumn] = toGbk(u"重新计数！");
    row.reset = true;
    return row;
}

std::optional<LedgerChange> recount(const Evening& evening) {
    // An empty table has nothing to count again, so no reset row is offered.
    if (evening.rowCount() <= 0) return std::nullopt;
    LedgerChange change = startChange(evening, LedgerCommandKind::Reset);
    change.row = evening.rowCount();
    LedgerState after = *change.before;
    // Only the hands counter goes back to "0"; the win counters and the account line stay as
    // before.
    after.counter(kHandsPart) = kZero;
    after.selected = change.row;
    change.after = shared(std::move(after));
    change.held.push_back(std::make_unique<TallyRow>(resetRow()));
    return change;
}

std::optional<LedgerChange> deleteCurrent(const Evening& evening) {
    const int row = evening.selected();
    if (row < 0) return std::nullopt;
    LedgerChange change = startChange(evening, LedgerCommandKind::DeleteCurrent);
    change.row = row;
    // The row that moves up into its place, or the new last row.
    LedgerState after = *change.before;
    // With 5 rows, deleting row 4 selects row 3 and deleting row 2 keeps row 2, which now holds
    // the old row 3; deleting the only row selects -1.
    after.selected = row == evening.rowCount() - 1 ? row - 1 : row;
    change.after = shared(std::move(after));
    return change;
}

LedgerState clearedLedger() {
    LedgerState ledger;
    for (std::string& counter : ledger.counters) counter = kZero;
    return ledger;
}

std::optional<LedgerChange> deleteAll(const Evening& evening) {
    LedgerChange change = startChange(evening, LedgerCommandKind::DeleteAll);
    change.after = shared(clearedLedger());
    // A table with no rows but counters not yet "0" still gets a change that clears them.
    if (evening.rowCount() == 0 && *change.after == *change.before) return std::nullopt;
    return change;
}

QString commandName(const LedgerChange& change) {
    // Literals: every command of a kind shares its name's text, with no
    // allocation of its own.
    switch (change.kind) {
        case LedgerCommandKind::Hand: {
            static const QString seats[4] = {
                QStringLiteral(u"甲方胡牌"), QStringLiteral(u"乙方胡牌"),
                QStringLiteral(u"丙方胡牌"), QStringLiteral(u"丁方胡牌")};
            // A seat outside 1 to 4 has no name.
            return change.seat >= 1 && change.seat <= 4 ? seats[change.seat - 1] : QString();
        }
        case LedgerCommandKind::Reset: return QStringLiteral(u"重新计数");
        case LedgerCommandKind::DeleteCurrent: return QStringLiteral(u"删除当前");
        case LedgerCommandKind::DeleteAll: return QStringLiteral(u"删除全部");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

}  // namespace suanpan
