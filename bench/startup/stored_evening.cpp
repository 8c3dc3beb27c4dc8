// Leaves an evening of ROWS won hands in FOLDER's tally file, as the program
// keeps it, for the start-up benchmark to restore:
//   stored_evening FOLDER ROWS
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "gbk.hpp"
#include "tally_store.hpp"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: stored_evening FOLDER ROWS\n");
        return 2;
    }
    const int rows = std::stoi(argv[2]);
    const std::string summary =
        suanpan::toGbk(QString::fromUtf16(u"甲方胡12胡,每人出:1.5元,共收:4.5元"));
    suanpan::Evening evening;
    evening.settings = {QStringLiteral("6"), QStringLiteral("3"), QStringLiteral("0.5")};
    for (int r = 0; r < rows; ++r) {
        const std::string gain = QString::number(4.5 * (r + 1)).toStdString();
        const std::string loss = QString::number(-1.5 * (r + 1)).toStdString();
        evening.rows.push_back(std::make_unique<suanpan::RowCells>(
            suanpan::RowCells{std::to_string(r + 1), gain, loss, loss, loss, summary}));
    }
    evening.ledger.selected = rows - 1;
    evening.ledger.summary = QString::fromUtf16(u"甲方胡12胡,每人出:1.5元,共收:4.5元");
    const QString hands = QString::number(rows);
    const QString parts[11] = {QStringLiteral(u" 总数"),     hands, QStringLiteral(u"手 甲方胡"),
                               hands,                       QStringLiteral(u"手 乙方胡"),
                               QStringLiteral("0"),         QStringLiteral(u"手 丙方胡"),
                               QStringLiteral("0"),         QStringLiteral(u"手 丁方胡"),
                               QStringLiteral("0"),         QStringLiteral(u"手")};
    for (int p = 0; p < 11; ++p) evening.ledger.parts[std::size_t(p)] = suanpan::toGbk(parts[p]);

    suanpan::TallyStore store(QString::fromLocal8Bit(argv[1]));
    if (store.open() != suanpan::StoreFault::None ||
        store.startNew(evening) != suanpan::StoreFault::None) {
        std::fprintf(stderr, "stored_evening: %s\n", qPrintable(store.faultDetail()));
        return 1;
    }
    return 0;
}
