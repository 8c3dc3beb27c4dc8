/*
 * Keeps the table's rows in a RowStore of blocks and exposes them to Qt as a flat table model. The
 * store holds each row behind a pointer, in blocks of at most kBlockRows, with blockStart_ giving
 * each block's first row. A lookup is therefore a binary search over blocks, and an erase shifts
 * only one block and the later starts. TallyModel brackets every append, erase and clear with the
 * matching insert, remove or reset notifications. Cell and heading writes emit a change for that
 * one cell or column.
 */
#include "tally_model.hpp"

#include <algorithm>

#include "gbk.hpp"

namespace suanpan {

// row must be in 0..size()-1; cell, setCell and removeRow check this before they reach the store.
std::size_t RowStore::blockOf(int row) const {
    // The last rows, where the table grows and is read most, need no search.
    if (!blockStart_.empty() && row >= blockStart_.back()) return blockStart_.size() - 1;
    // The last block whose first row is not after `row`.
    const auto it = std::upper_bound(blockStart_.begin(), blockStart_.end(), row);
    // With block starts 0, 5 and 9, take row 7: upper_bound finds 9 at position 2, one less gives
    // block 1, and at reads entry 7 - 5 = 2 of that block.
    return std::size_t(it - blockStart_.begin()) - 1;
}

RowCells& RowStore::at(int row) {
    const std::size_t b = blockOf(row);
    return *blocks_[b][std::size_t(row - blockStart_[b])];
}

const RowCells& RowStore::at(int row) const {
    const std::size_t b = blockOf(row);
    return *blocks_[b][std::size_t(row - blockStart_[b])];
}

void RowStore::append() { append(std::make_unique<RowCells>()); }

void RowStore::append(std::unique_ptr<RowCells> row) {
    // Only the last block ever grows. A new block, with its capacity reserved, is opened when that
    // block is full or there is none, and it starts at the current size.
    if (blocks_.empty() || blocks_.back().size() >= std::size_t(kBlockRows)) {
        blocks_.emplace_back().reserve(kBlockRows);
        blockStart_.push_back(size_);
    }
    blocks_.back().push_back(std::move(row));
    ++size_;
}

void RowStore::erase(int row) {
    const std::size_t b = blockOf(row);
    auto& block = blocks_[b];
    block.erase(block.begin() + (row - blockStart_[b]));
    // Every later block now starts one row earlier. An emptied block is dropped with its start, so
    // at and the last-block shortcut never land on a block with no rows.
    for (std::size_t i = b + 1; i < blockStart_.size(); ++i) --blockStart_[i];
    if (block.empty()) {
        blocks_.erase(blocks_.begin() + std::ptrdiff_t(b));
        blockStart_.erase(blockStart_.begin() + std::ptrdiff_t(b));
    }
    --size_;
}

void RowStore::clear() {
    blocks_.clear();
    blockStart_.clear();
    size_ = 0;
}

namespace {
// Out-of-range reads return a reference to this empty string, which outlives every caller.
const std::string kEmpty;
}

TallyModel::TallyModel(QObject* parent) : QAbstractTableModel(parent) {}

int TallyModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.size();
}

int TallyModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

Qt::Alignment TallyModel::columnAlignment(int column) {
    const bool centred = column >= 1 && column <= 4;
    return (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant TallyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return fromGbk(cell(index.row(), index.column()));
        case Qt::TextAlignmentRole:
            return int(columnAlignment(index.column()));
        default:
            return {};
    }
}

QVariant TallyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
        case Qt::DisplayRole:
            return fromGbk(heading(section));
        case Qt::TextAlignmentRole:
            return int(columnAlignment(section));
        default:
            return {};
    }
}

Qt::ItemFlags TallyModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int TallyModel::appendRow() {
    const int row = rows_.size();
    beginInsertRows({}, row, row);
    rows_.append();
    endInsertRows();
    return row;
}

void TallyModel::appendRows(RowList rows) {
    // An empty list sends no signal, since beginInsertRows needs last not before first.
    if (rows.empty()) return;
    const int first = rows_.size();
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (std::unique_ptr<RowCells>& cells : rows) {
        // A null entry becomes an empty row, so every slot in the batch gets a row.
        rows_.append(cells ? std::move(cells) : std::make_unique<RowCells>());
    }
    endInsertRows();
}

void TallyModel::removeRow(int row) {
    if (row < 0 || row >= rows_.size()) return;
    beginRemoveRows({}, row, row);
    rows_.erase(row);
    endRemoveRows();
}

void TallyModel::removeAll() {
    // Clearing is a reset, not a removal of rows 0..n-1; a table that is already empty sends
    // nothing.
    if (rows_.size() == 0) return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

const std::string& TallyModel::cell(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= kColumnCount) return kEmpty;
    return rows_.at(row)[std::size_t(column)];
}

void TallyModel::setCell(int row, int column, std::string text) {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= kColumnCount) return;
    rows_.at(row)[std::size_t(column)] = std::move(text);
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

const std::string& TallyModel::heading(int column) const {
    if (column < 0 || column >= kColumnCount) return kEmpty;
    return headings_[std::size_t(column)];
}

void TallyModel::setHeading(int column, std::string text) {
    if (column < 0 || column >= kColumnCount) return;
    headings_[std::size_t(column)] = std::move(text);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

}  // namespace suanpan
