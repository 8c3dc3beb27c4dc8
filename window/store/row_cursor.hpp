// The rows of one query, read value by value as the file holds them.
#pragma once

#include <QSqlError>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

class QSqlDatabase;

namespace suanpan {

// Runs a SELECT on an open connection and steps through its rows. Integers
// are read as integers, and BLOBs and texts as the bytes stored, with
// nothing made of them on the way: reading the 10,000 rows of a long
// evening, the work per value is the point. On Linux it reads through
// SQLite's own interface on the connection Qt's driver opened (Debian's and
// Ubuntu's Qt link the system's SQLite, as the program does); on Windows
// Qt's driver has a SQLite of its own linked in, and the rows come through
// Qt SQL.
class RowCursor {
public:
    // `sql` with `values` bound to its placeholders in order.
    RowCursor(const QSqlDatabase& db, const QString& sql,
              std::initializer_list<std::int64_t> values);
    ~RowCursor();
    RowCursor(const RowCursor&) = delete;
    RowCursor& operator=(const RowCursor&) = delete;

    // The next row: false after the last, or on an error.
    bool next();
    bool isNull(int column) const;
    std::int64_t integer(int column) const;  // NULL reads 0
    // Valid until the next row.
    std::string_view bytes(int column) const;
    // Of running the query or stepping through it; not valid when none.
    const QSqlError& error() const;

private:
    struct Rows;
    std::unique_ptr<Rows> rows_;
};

}  // namespace suanpan
