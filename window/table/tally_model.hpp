// The tally table's rows for Qt's views: the evening's rows and headings as
// an item model, following every change of the evening.
#pragma once

#include <QAbstractTableModel>

#include "evening/evening.hpp"

namespace suanpan {

class TallyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TallyModel(Evening& evening, QObject* parent = nullptr);

    Evening& evening() { return evening_; }
    const Evening& evening() const { return evening_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The evening's rows, cells and headings (GBK). Out-of-range indexes read
    // as empty and make writes do nothing.
    int appendRow() { return evening_.appendRow(); }
    void appendRows(RowList rows) { evening_.appendRows(std::move(rows)); }
    void removeRow(int row) { evening_.takeRow(row); }
    void removeAll() { evening_.takeAllRows(); }
    const std::string& cell(int row, int column) const { return evening_.cell(row, column); }
    void setCell(int row, int column, std::string text) {
        evening_.setCell(row, column, std::move(text));
    }
    const std::string& heading(int column) const { return evening_.heading(column); }
    void setHeading(int column, std::string text) { evening_.setHeading(column, std::move(text)); }

    static Qt::Alignment columnAlignment(int column);

    // True from the start of an insertion or removal of rows to its end,
    // while views bring their own state up to date.
    bool isChangingRows() const { return changingRows_; }

private:
    Evening& evening_;
    bool changingRows_ = false;
};

}  // namespace suanpan
