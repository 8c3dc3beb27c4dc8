// The rows of an evening, kept in blocks so that reading a row, appending one
// and removing or inserting one in the middle cost the same in a table of
// ten rows as in one of a hundred thousand.
#pragma once

#include <memory>
#include <vector>

#include "tally_row.hpp"

namespace suanpan {

// A sequence of rows in blocks of at most kBlockRows. Appends go to the last
// block; removing or inserting a row moves the pointers of at most one
// block's rows (each row has an allocation of its own, so that moving it is
// moving a pointer). `blockStart_` holds the index of each block's first row,
// searched by bisection.
class RowStore {
public:
    int size() const { return size_; }
    TallyRow& at(int row);
    const TallyRow& at(int row) const;
    void append(std::unique_ptr<TallyRow> row = std::make_unique<TallyRow>());
    // Before the row now at `row` (at size(): appended).
    void insert(int row, std::unique_ptr<TallyRow> item);
    std::unique_ptr<TallyRow> take(int row);
    RowList takeAll();
    void clear();

private:
    static constexpr int kBlockRows = 128;
    std::size_t blockOf(int row) const;

    std::vector<std::vector<std::unique_ptr<TallyRow>>> blocks_;
    std::vector<int> blockStart_;
    int size_ = 0;
};

}  // namespace suanpan
