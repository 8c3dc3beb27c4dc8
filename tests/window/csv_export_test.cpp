// The CSV writer: quoting, the guard against formulas, the bytes of a file;
// and a file for read_csv_export.py, which reads it back with Python's csv
// module.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "book/csv_export.hpp"

using suanpan::csvBytes;
using suanpan::csvField;

namespace {

// Cells as the evening's export has them, and what a CSV reader gives back.
struct RoundTrip {
    const char16_t* cell;
    const char16_t* readBack;
};
const RoundTrip kRoundTrips[] = {
    {u"甲方（老王, 二）", u"甲方（老王, 二）"},
    {u"他说\"走\"", u"他说\"走\""},
    {u"多\n行", u"多\n行"},
    {u"回车\r\n换行", u"回车\r\n换行"},
    {u" 前后空格 ", u" 前后空格 "},
    {u"=1+1", u"'=1+1"},
    {u"@SUM(A1:A2)", u"'@SUM(A1:A2)"},
    {u"-2+3,\"x\"", u"'-2+3,\"x\""},
    {u"-0.35", u"-0.35"},
    {u"1.23457e+006", u"1.23457e+006"},
    {u"-1.#IND", u"'-1.#IND"},
    {u"甲方胡06胡,每人出:0.5元,共收:1.5元", u"甲方胡06胡,每人出:0.5元,共收:1.5元"},
    {u"", u""},
};

}  // namespace

class CsvExportTest : public QObject {
    Q_OBJECT
private slots:
    void fields_data();
    void fields();
    void fileBytes();
    void fileForARealReader();
};

void CsvExportTest::fields_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("field");
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"老王", u"老王"},
        {u"", u""},
        {u"a,b", u"\"a,b\""},
        {u"say \"hi\"", u"\"say \"\"hi\"\"\""},
        {u"\"", u"\"\"\"\""},
        {u"two\nlines", u"\"two\nlines\""},
        {u"cr\rhere", u"\"cr\rhere\""},
        {u" lead", u"\" lead\""},
        {u"trail ", u"\"trail \""},
        {u"tab\t", u"\"tab\t\""},
        {u"in side", u"in side"},
        // Formulas are made text; numbers stay numbers.
        {u"=SUM(A1)", u"'=SUM(A1)"},
        {u"+86 138", u"'+86 138"},
        {u"-", u"'-"},
        {u"@x", u"'@x"},
        {u"\tx", u"'\tx"},
        {u"\r=1", u"\"'\r=1\""},
        {u"=a,b", u"\"'=a,b\""},
        {u"-1.#INF", u"'-1.#INF"},
        {u"-0.5", u"-0.5"},
        {u"+3", u"+3"},
        {u"-.5", u"-.5"},
        {u"-5.", u"-5."},
        {u"-1.23457e+006", u"-1.23457e+006"},
        {u"-1e", u"'-1e"},
        {u"-１２", u"'-１２"},
        {u"'quoted", u"'quoted"},
    };
    for (const auto& [cell, field] : cases)
        QTest::newRow(QString::fromUtf16(cell).toUtf8().constData())
            << QString::fromUtf16(cell) << QString::fromUtf16(field);
}

void CsvExportTest::fields() {
    QFETCH(QString, cell);
    QFETCH(QString, field);
    QCOMPARE(csvField(cell), field);
}

void CsvExportTest::fileBytes() {
    const QByteArray bytes =
        csvBytes({u"序号"_qs, u"甲方（老王）"_qs, u"备注"_qs},
                 {{u"1"_qs, u"-0.5"_qs, u"a,b"_qs}, {u"0"_qs, u"0"_qs, u""_qs}});
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") +
                        u"序号,甲方（老王）,备注\r\n1,-0.5,\"a,b\"\r\n0,0,\r\n"_qs.toUtf8());
    QCOMPARE(csvBytes({u"序号"_qs}, {}), QByteArray("\xEF\xBB\xBF") + u"序号\r\n"_qs.toUtf8());
}

// csv_export_round_trip.csv in the working folder, with what each of its
// cells must read back as in csv_export_round_trip.json.
void CsvExportTest::fileForARealReader() {
    QStringList header = {u"序号"_qs};
    QStringList cells = {u"1"_qs};
    QJsonArray headerBack = {u"序号"_qs};
    QJsonArray cellsBack = {u"1"_qs};
    // The header in one order, a row in the other.
    for (std::size_t i = 0; i < std::size(kRoundTrips); ++i) {
        const RoundTrip& h = kRoundTrips[i];
        const RoundTrip& c = kRoundTrips[std::size(kRoundTrips) - 1 - i];
        header << QString::fromUtf16(h.cell);
        headerBack << QString::fromUtf16(h.readBack);
        cells << QString::fromUtf16(c.cell);
        cellsBack << QString::fromUtf16(c.readBack);
    }
    // A last row of one field, the one that needs most.
    const QList<QStringList> rows = {cells, {u"=\"甲\",\n\"乙\" "_qs}};
    const QJsonArray back = {headerBack, cellsBack, QJsonArray{u"'=\"甲\",\n\"乙\" "_qs}};

    QFile csv(u"csv_export_round_trip.csv"_qs);
    QVERIFY(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(csv.write(csvBytes(header, rows)) > 0);
    csv.close();
    QFile json(u"csv_export_round_trip.json"_qs);
    QVERIFY(json.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(json.write(QJsonDocument(back).toJson()) > 0);
}

QTEST_GUILESS_MAIN(CsvExportTest)
#include "csv_export_test.moc"
