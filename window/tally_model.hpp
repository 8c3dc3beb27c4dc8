// The rows of the tally table: six GBK text cells each, kept in blocks so
// that reading a row, appending one and removing one from the middle cost
// the same in a table of ten rows as in one of a hundred thousand.
#pragma once

#include <QAbstractTableModel>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace suanpan {

inline constexpr int kColumnCount = 6;
using RowCells = std::array<std::string, kColumnCount>;
// Rows each in an allocation of its own, as the table keeps them: a table
// filled from a list of them takes the rows over without copying a cell.
using RowList = std::vector<std::unique_ptr<RowCells>>;

// A sequence of rows in blocks of at most kBlockRows. Appends go to the last
// block; removing a row moves the pointers of at most one block's rows (each
// row has an allocation of its own, so that moving it is moving a pointer).
// `blockStart_` holds the index of each block's first row, searched by
// bisection.
class RowStore {
public:
    int size() const { return size_; }
    RowCells& at(int row);
    const RowCells& at(int row) const;
    void append();
    void append(std::unique_ptr<RowCells> row);
    void erase(int row);
    void clear();

private:
    static constexpr int kBlockRows = 128;
    std::size_t blockOf(int row) const;

    std::vector<std::vector<std::unique_ptr<RowCells>>> blocks_;
    std::vector<int> blockStart_;
    int size_ = 0;
};

class TallyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TallyModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // GBK cells and headings. Out-of-range indexes read as empty and make
    // writes do nothing.
    int appendRow();
    // Appends the rows after the last one, in one insertion.
    void appendRows(RowList rows);
    void removeRow(int row);
    void removeAll();
    const std::string& cell(int row, int column) const;
    void setCell(int row, int column, std::string text);
    const std::string& heading(int column) const;
    void setHeading(int column, std::string text);

    static Qt::Alignment columnAlignment(int column);

private:
    RowStore rows_;
    std::array<std::string, kColumnCount> headings_;
};

}  // namespace suanpan
