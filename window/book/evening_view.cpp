/*
 * Derives what the 账本 window shows from an `Evening`'s rows: seat labels, the balances of the last
 * row, chart rows with the seats each brings into play, and export rows. Cells are held as GBK
 * bytes and turned into text with `fromGbk` on the way out. The kept-evening export rebuilds the
 * evening by replaying its journal. It then matches each resulting row, by address, to the journal
 * entry that added it.
 */
#include "book/evening_view.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "store/journal_replay.hpp"
#include "tally/number_parse.hpp"
#include "text/gbk.hpp"

namespace suanpan {

namespace {

// The limit counts GBK bytes, not characters. Four Chinese characters at two bytes each fill it,
// as do eight ASCII ones.
constexpr std::size_t kNameBytes = 8;

const char16_t* const kSeats[4] = {u"甲方", u"乙方", u"丙方", u"丁方"};

QStringList exportHeader(const std::array<QString, 4>& names) {
    QStringList header{QStringLiteral(u"序号")};
    for (int seat = 1; seat <= 4; ++seat) header << seatLabel(seat, names[std::size_t(seat - 1)]);
    header << QStringLiteral(u"备注") << QStringLiteral(u"时间");
    return header;
}

QStringList exportRow(const TallyRow& row, const QString& time) {
    QStringList cells;
    for (const std::string& cell : row.cells) cells << fromGbk(cell);
    cells << time;
    return cells;
}

}  // namespace

QString seatLabel(int seat, const QString& name) {
    const QString title = seat >= 1 && seat <= 4 ? QString::fromUtf16(kSeats[seat - 1]) : QString();
    return name.isEmpty() ? title : title + QStringLiteral(u"（") + name + QStringLiteral(u"）");
}

bool isSeatName(const QString& name) { return gbkHolds(name) && toGbk(name).size() <= kNameBytes; }

Balances balancesOf(const Evening& evening) {
    Balances balances;
    const int last = evening.rowCount() - 1;
    // Scans from the end, so the latest reset row wins; it stays -1 when no row is a reset.
    for (int row = last; row >= 0; --row) {
        if (evening.row(row).reset) {
            balances.lastReset = row;
            break;
        }
    }
    for (int seat = 1; seat <= 4; ++seat) {
        // Balances are read from the last row only; earlier rows are running values.
        const std::string& text = evening.cell(last, balanceColumn(seat));
        if (!text.empty()) balances.seats.push_back({seat, text});
    }
    return balances;
}

namespace {

TrendRow trendRowOf(const TallyRow& row) {
    TrendRow trend;
    trend.number = fromGbk(row.cells[kNumberColumn]);
    trend.remark = fromGbk(row.cells[kNoteColumn]);
    trend.reset = row.reset;
    for (int seat = 1; seat <= 4; ++seat) {
        const std::string& text = row.cells[std::size_t(balanceColumn(seat))];
        if (text.empty()) continue;
        // A balance that does not parse to a finite number leaves that seat's value as `TrendRow`
        // starts it.
        const double value = tally::parseNumber(text);
        if (std::isfinite(value)) trend.balances[std::size_t(seat - 1)] = value;
    }
    return trend;
}

}  // namespace

void appendTrendRow(TrendData& data, const Evening& evening, int r) {
    const TallyRow& row = evening.row(r);
    data.rows.push_back(trendRowOf(row));
    // A seat is in play from its first balance on; the legend keeps seat order.
    for (int seat = 1; seat <= 4; ++seat) {
        if (row.cells[std::size_t(balanceColumn(seat))].empty()) continue;
        // Keeps `data.seats` sorted by seat number by finding the first entry at or past this
        // seat. For example, with seats {1, 3} and a row that brings in seat 2, `at` points to 3
        // and the insert gives {1, 2, 3}. The label is taken when the seat first appears and is
        // not updated afterwards.
        auto at = std::find_if(data.seats.begin(), data.seats.end(),
                               [seat](const TrendSeat& s) { return s.seat >= seat; });
        if (at == data.seats.end() || at->seat != seat) {
            data.seats.insert(at, {seat, seatLabel(seat, evening.name(seat))});
        }
    }
}

TrendData trendDataOf(const Evening& evening) {
    TrendData data;
    data.rows.reserve(std::size_t(evening.rowCount()));
    for (int r = 0; r < evening.rowCount(); ++r) appendTrendRow(data, evening, r);
    return data;
}

// `kept` is taken by value because its journal is consumed by the replay below.
bool exportedEvening(KeptEvening kept, ExportedEvening& out) {
    // Each row, by its allocation, to the time of the entry that added it:
    // the journal moves the rows themselves about, never copies of them.
    std::map<const TallyRow*, QString> times;
    // The map is filled before the replay, since the replay takes the rows out of the entries. A
    // row listed by a later entry gets that entry's time.
    for (const JournalEntry& entry : kept.journal) {
        const QDateTime at = QDateTime::fromString(entry.at, Qt::ISODate);
        const QString time = at.isValid()
                                 ? at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                 : entry.at;
        for (const auto& row : entry.rows) times[row.get()] = time;
    }
    Evening evening;
    if (!replayJournal(kept.journal, evening)) return false;
    out.header = exportHeader(kept.state.names);
    out.rows.clear();
    for (int r = 0; r < evening.rowCount(); ++r) {
        const TallyRow& row = evening.row(r);
        const auto time = times.find(&row);
        // A row no entry lists gets an empty time.
        out.rows << exportRow(row, time == times.end() ? QString() : time->second);
    }
    return true;
}

ExportedEvening exportedEvening(const Evening& evening) {
    ExportedEvening out;
    std::array<QString, 4> names;
    // Names are taken from the evening as it stands, and the time column stays empty.
    for (int seat = 1; seat <= 4; ++seat) names[std::size_t(seat - 1)] = evening.name(seat);
    out.header = exportHeader(names);
    for (int r = 0; r < evening.rowCount(); ++r) out.rows << exportRow(evening.row(r), QString());
    return out;
}

}  // namespace suanpan
