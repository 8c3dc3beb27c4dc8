// What the 账本 window reads of an evening: the seats as it names them, the
// balances to settle, the chart's rows, and the rows to export with the time
// of the command that added each.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "book/trend_chart.hpp"
#include "evening/evening.hpp"
#include "store/tally_store.hpp"
#include "tally/settle_up.hpp"

namespace suanpan {

// "甲方", or "甲方（老王）" when the seat has a name.
QString seatLabel(int seat, const QString& name);

// Whether a text can be a seat's name: at most 8 GBK bytes, every character
// one that GBK holds.
bool isSeatName(const QString& name);

// The balances to settle: the seats whose cell in the last row is not
// empty, with those cells' texts; and the last reset row (-1 for none),
// after which the balances started again from zero.
struct Balances {
    std::vector<tally::SeatBalanceText> seats;  // texts point into the evening
    int lastReset = -1;
};
Balances balancesOf(const Evening& evening);

// What the chart draws of the evening: every row, and a line for each seat
// that has a balance in any row, named as seatLabel names it.
TrendData trendDataOf(const Evening& evening);
// Adds the evening's row r to the chart's data, and a line for each seat
// that the row brings into play.
void appendTrendRow(TrendData& data, const Evening& evening, int r);

// An evening's rows as shown at its end, each with the local time of the
// command that added it ("2026-12-13 20:31:05"), and its names.
struct ExportedEvening {
    QStringList header;  // 序号, the four seats (with names), 备注, 时间
    QList<QStringList> rows;
};
// Makes the kept evening again from its journal; false when the journal
// does not add up.
bool exportedEvening(KeptEvening kept, ExportedEvening& out);
// The evening as it stands, without times (it is not kept).
ExportedEvening exportedEvening(const Evening& evening);

}  // namespace suanpan
