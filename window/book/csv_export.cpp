/*
 * Turns exported rows into CSV bytes. `csvBytes` writes every line through `csvField`, which first
 * guards text that a spreadsheet could read as a formula, then quotes it where CSV needs that.
 */
#include "book/csv_export.hpp"

#include <QRegularExpression>

namespace suanpan {

namespace {

// Matches the whole text. "-0.5", "+3", ".5" and "1e+006" match; "-" alone and "=1" do not, so
// those get the apostrophe.
bool isPlainNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral(R"(\A[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\z)"));
    return number.match(text).hasMatch();
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

}  // namespace

QString csvField(const QString& cell) {
    QString field = cell;
    if (!field.isEmpty()) {
        const QChar first = field.front();
        const bool formulaStart = first == u'=' || first == u'+' || first == u'-' ||
                                  first == u'@' || first == u'\t' || first == u'\r';
        // The apostrophe goes on before quoting is decided, so "=a,b" becomes "'=a,b" and is then
        // quoted whole.
        if (formulaStart && !isPlainNumber(field)) field.prepend(u'\'');
    }
    const bool quoted = field.contains(u',') || field.contains(u'"') || field.contains(u'\r') ||
                        field.contains(u'\n') ||
                        (!field.isEmpty() && (isBlank(field.front()) || isBlank(field.back())));
    if (!quoted) return field;
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

QByteArray csvBytes(const QStringList& header, const QList<QStringList>& rows) {
    QString text;
    const auto line = [&text](const QStringList& cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0) text += u',';
            text += csvField(cells[i]);
        }
        text += QStringLiteral("\r\n");
    };
    line(header);
    for (const QStringList& row : rows) line(row);
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

}  // namespace suanpan
