/*
 * Gives the same interface through Qt SQL: the constructor prepares, binds and runs a forward-only
 * QSqlQuery and keeps its error for next. bytes copies each value into held, one QByteArray per
 * column, so a view stays valid until the same column is read again.
 */
#include <QSqlQuery>
#include <QVariant>
#include <vector>

#include "row_cursor.hpp"

namespace suanpan {

struct RowCursor::Rows {
    QSqlQuery query;
    QSqlError error;
    // The bytes of the values read from the current row.
    std::vector<QByteArray> held;
};

RowCursor::RowCursor(const QSqlDatabase& db, const QString& sql,
                     std::initializer_list<std::int64_t> values)
    : rows_(std::make_unique<Rows>()) {
    rows_->query = QSqlQuery(db);
    // Forward-only means the query does not keep rows already passed.
    rows_->query.setForwardOnly(true);
    if (!rows_->query.prepare(sql)) {
        rows_->error = rows_->query.lastError();
        return;
    }
    for (const std::int64_t value : values) rows_->query.addBindValue(qint64(value));
    if (!rows_->query.exec()) rows_->error = rows_->query.lastError();
}

RowCursor::~RowCursor() = default;

bool RowCursor::next() {
    if (rows_->error.isValid()) return false;
    if (rows_->query.next()) return true;
    // The end of the rows and an error both end next with false; only an error from the query is
    // kept.
    if (rows_->query.lastError().isValid()) rows_->error = rows_->query.lastError();
    return false;
}

bool RowCursor::isNull(int column) const { return rows_->query.isNull(column); }

std::int64_t RowCursor::integer(int column) const {
    return std::int64_t(rows_->query.value(column).toLongLong());
}

std::string_view RowCursor::bytes(int column) const {
    if (rows_->held.size() <= std::size_t(column)) rows_->held.resize(std::size_t(column) + 1);
    QByteArray& held = rows_->held[std::size_t(column)];
    held = rows_->query.value(column).toByteArray();
    return std::string_view(held.constData(), std::size_t(held.size()));
}

const QSqlError& RowCursor::error() const { return rows_->error; }

}  // namespace suanpan
