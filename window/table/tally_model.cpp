/*
 * Adapts an Evening to Qt's table-model interface. The constructor connects each of the evening's
 * change signals to the matching begin/end pair, dataChanged or headerDataChanged, and the read
 * methods decode the evening's GBK cells and headings for display. Views learn of changes only
 * through these relayed signals. changingRows_ is raised between the begin and end of each row
 * change, so a caller can tell that a view is still catching up.
 */
#include "tally_model.hpp"

#include "text/gbk.hpp"

namespace suanpan {

TallyModel::TallyModel(Evening& evening, QObject* parent)
    : QAbstractTableModel(parent), evening_(evening) {
    connect(&evening_, &Evening::rowsAboutToBeInserted, this, [this](int first, int last) {
        changingRows_ = true;
        beginInsertRows({}, first, last);
    });
    connect(&evening_, &Evening::rowsInserted, this, [this] {
        endInsertRows();
        changingRows_ = false;
    });
    // Every row at once goes as a reset: a view forgets its rows in one step
    // instead of looking at each.
    connect(&evening_, &Evening::rowsAboutToBeRemoved, this, [this](int first, int last) {
        changingRows_ = true;
        // This test reads the row count before the removal, and the one in rowsRemoved reads it
        // after, so both handlers take the same branch. With 5 rows, removing 0..4 gives last 4 ==
        // 5 - 1 here and a count of 0 there, a reset both times. Removing an only row (last 0)
        // stays a plain removal in both.
        if (first == 0 && last == evening_.rowCount() - 1 && last > 0) {
            beginResetModel();
        } else {
            beginRemoveRows({}, first, last);
        }
    });
    connect(&evening_, &Evening::rowsRemoved, this, [this](int first, int last) {
        if (first == 0 && evening_.rowCount() == 0 && last > 0) {
            endResetModel();
        } else {
            endRemoveRows();
        }
        changingRows_ = false;
    });
    connect(&evening_, &Evening::aboutToRebuild, this, [this] {
        changingRows_ = true;
        beginResetModel();
    });
    connect(&evening_, &Evening::rebuilt, this, [this] {
        endResetModel();
        changingRows_ = false;
    });
    connect(&evening_, &Evening::cellChanged, this, [this](int row, int column) {
        const QModelIndex changed = index(row, column);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    });
    connect(&evening_, &Evening::headingChanged, this,
            [this](int column) { emit headerDataChanged(Qt::Horizontal, column, column); });
}

int TallyModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : evening_.rowCount();
}

int TallyModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

Qt::Alignment TallyModel::columnAlignment(int column) {
    // Columns 1 to 4 are centred; column 0 and every column from 5 on are left-aligned.
    const bool centred = column >= 1 && column <= 4;
    return (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant TallyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return fromGbk(evening_.cell(index.row(), index.column()));
        case Qt::TextAlignmentRole: return int(columnAlignment(index.column()));
        default: return {};
    }
}

QVariant TallyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
        case Qt::DisplayRole: return fromGbk(evening_.heading(section));
        case Qt::TextAlignmentRole: return int(columnAlignment(section));
        default: return {};
    }
}

Qt::ItemFlags TallyModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // There is no ItemIsEditable flag, so no view can open an editor on a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace suanpan
