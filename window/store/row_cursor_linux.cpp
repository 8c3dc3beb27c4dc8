/*
 * Reads query rows through the sqlite3 handle that Qt's driver exposes. The constructor fetches
 * the handle, prepares the statement and binds the values as 64-bit integers. Any failure is kept
 * in Rows::error, after which next returns false. Column reads go straight to sqlite3_column_*,
 * and the destructor finalizes the statement, which sqlite3_finalize accepts when it is null.
 */
#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include "row_cursor.hpp"

namespace suanpan {

struct RowCursor::Rows {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    QSqlError error;

    // As Qt's driver reports an error: SQLite's message, and its extended
    // code as the native code.
    void fail(QSqlError::ErrorType type) {
        error = QSqlError(QStringLiteral("SQLite"), QString::fromUtf8(sqlite3_errmsg(db)), type,
                          QString::number(sqlite3_extended_errcode(db)));
    }
};

RowCursor::RowCursor(const QSqlDatabase& db, const QString& sql,
                     std::initializer_list<std::int64_t> values)
    : rows_(std::make_unique<Rows>()) {
    const QVariant handle = db.driver() != nullptr ? db.driver()->handle() : QVariant();
    // The handle's type name is checked before the cast. Any other type leaves db null, and the
    // cursor then reports a connection error.
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        rows_->db = *static_cast<sqlite3* const*>(handle.constData());
    }
    if (rows_->db == nullptr) {
        rows_->error = QSqlError(QStringLiteral("SQLite"), QStringLiteral("no open connection"),
                                 QSqlError::ConnectionError);
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(rows_->db, text.constData(), int(text.size()), &rows_->statement,
                           nullptr) != SQLITE_OK) {
        rows_->fail(QSqlError::StatementError);
        return;
    }
    // SQLite numbers its placeholders from 1.
    int place = 1;
    for (const std::int64_t value : values) {
        if (sqlite3_bind_int64(rows_->statement, place++, sqlite3_int64(value)) != SQLITE_OK) {
            rows_->fail(QSqlError::StatementError);
            return;
        }
    }
}

RowCursor::~RowCursor() { sqlite3_finalize(rows_->statement); }

bool RowCursor::next() {
    // An error from the constructor stops the cursor here, before any step.
    if (rows_->statement == nullptr || rows_->error.isValid()) return false;
    switch (sqlite3_step(rows_->statement)) {
        case SQLITE_ROW: return true;
        case SQLITE_DONE: return false;
        default: rows_->fail(QSqlError::StatementError); return false;
    }
}

bool RowCursor::isNull(int column) const {
    return sqlite3_column_type(rows_->statement, column) == SQLITE_NULL;
}

std::int64_t RowCursor::integer(int column) const {
    return std::int64_t(sqlite3_column_int64(rows_->statement, column));
}

std::string_view RowCursor::bytes(int column) const {
    // A text is read as it is stored, without conversion.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(rows_->statement, column));
    const int size = sqlite3_column_bytes(rows_->statement, column);
    return data == nullptr ? std::string_view() : std::string_view(data, std::size_t(size));
}

const QSqlError& RowCursor::error() const { return rows_->error; }

}  // namespace suanpan
