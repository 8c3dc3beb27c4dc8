// The rows of an evening as a CSV file that spreadsheets open as they are.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace suanpan {

// One field as written: a text that starts with "=", "+", "-", "@", a tab or
// a carriage return and is not a plain number ("-0.5", "+3", "1e+006")
// gets a leading "'", so that no spreadsheet takes it for a formula; then a
// field with a comma, a double quote, a CR or LF, or a space or tab at
// either end is quoted, its double quotes doubled.
QString csvField(const QString& cell);

// The bytes of a CSV file: a UTF-8 byte-order mark, then the header and
// every row, fields separated by commas, each line ended by CR LF.
QByteArray csvBytes(const QStringList& header, const QList<QStringList>& rows);

}  // namespace suanpan
