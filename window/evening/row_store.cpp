/*
 * Maps a row index to a block and an offset within it. `blockStart_` stays sorted and in step with
 * `blocks_`: every insert or take shifts the start of each later block by one. An append opens a
 * new block when the last one is full. An insert splits a block once it reaches twice kBlockRows.
 * A take drops a block that becomes empty, so no start ever names an empty block.
 */
#include "row_store.hpp"

#include <algorithm>
#include <iterator>

namespace suanpan {

std::size_t RowStore::blockOf(int row) const {
    // The last rows, where the table grows and is read most, need no search.
    if (!blockStart_.empty() && row >= blockStart_.back()) return blockStart_.size() - 1;
    // The last block whose first row is not after `row`.
    const auto it = std::upper_bound(blockStart_.begin(), blockStart_.end(), row);
    // With starts {0, 128, 256} and row 200, upper_bound stops at 256 (index 2), so the block is 1
    // and the offset 72; rows must lie in 0 to size() − 1.
    return std::size_t(it - blockStart_.begin()) - 1;
}

TallyRow& RowStore::at(int row) {
    const std::size_t b = blockOf(row);
    return *blocks_[b][std::size_t(row - blockStart_[b])];
}

const TallyRow& RowStore::at(int row) const {
    const std::size_t b = blockOf(row);
    return *blocks_[b][std::size_t(row - blockStart_[b])];
}

void RowStore::append(std::unique_ptr<TallyRow> row) {
    // A null row is replaced by an empty one, so every slot owns a row.
    if (!row) row = std::make_unique<TallyRow>();
    if (blocks_.empty() || blocks_.back().size() >= std::size_t(kBlockRows)) {
        blocks_.emplace_back().reserve(kBlockRows);
        // The new block starts at the count before this row: 128 after 128 rows.
        blockStart_.push_back(size_);
    }
    blocks_.back().push_back(std::move(row));
    ++size_;
}

void RowStore::insert(int row, std::unique_ptr<TallyRow> item) {
    // An insert at or past the end is an append.
    if (row >= size_) {
        append(std::move(item));
        return;
    }
    if (!item) item = std::make_unique<TallyRow>();
    const std::size_t b = blockOf(row);
    auto& block = blocks_[b];
    block.insert(block.begin() + (row - blockStart_[b]), std::move(item));
    for (std::size_t i = b + 1; i < blockStart_.size(); ++i) ++blockStart_[i];
    ++size_;
    // A block that rows put back have made twice as long is split in two.
    if (block.size() >= std::size_t(2 * kBlockRows)) {
        std::vector<std::unique_ptr<TallyRow>> back;
        back.reserve(kBlockRows);
        std::move(block.begin() + kBlockRows, block.end(), std::back_inserter(back));
        // A block grown to 256 rows keeps its first 128; the other 128 form a block starting 128
        // rows later.
        block.resize(kBlockRows);
        blocks_.insert(blocks_.begin() + std::ptrdiff_t(b + 1), std::move(back));
        blockStart_.insert(blockStart_.begin() + std::ptrdiff_t(b + 1),
                           blockStart_[b] + kBlockRows);
    }
}

std::unique_ptr<TallyRow> RowStore::take(int row) {
    const std::size_t b = blockOf(row);
    auto& block = blocks_[b];
    const auto at = block.begin() + (row - blockStart_[b]);
    std::unique_ptr<TallyRow> taken = std::move(*at);
    block.erase(at);
    for (std::size_t i = b + 1; i < blockStart_.size(); ++i) --blockStart_[i];
    if (block.empty()) {
        blocks_.erase(blocks_.begin() + std::ptrdiff_t(b));
        blockStart_.erase(blockStart_.begin() + std::ptrdiff_t(b));
    }
    --size_;
    return taken;
}

RowList RowStore::takeAll() {
    RowList rows;
    rows.reserve(std::size_t(size_));
    for (auto& block : blocks_) {
        for (auto& row : block) rows.push_back(std::move(row));
    }
    // The blocks now hold only moved-from pointers, so they are dropped whole.
    clear();
    return rows;
}

void RowStore::clear() {
    blocks_.clear();
    blockStart_.clear();
    size_ = 0;
}

}  // namespace suanpan
