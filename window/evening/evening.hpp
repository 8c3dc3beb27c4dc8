// The evening being played, as one model: the table's rows, the account
// line, the hand and win counters, the selected row, the settings as typed
// and the player mode. The commands change it (ledger_commands.hpp,
// history.hpp), the window's controls show it and the store keeps it; no
// one reads a control to learn it.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "row_store.hpp"
#include "tally/settlement.hpp"
#include "tally_row.hpp"

namespace suanpan {

enum class Setting { Threshold = 0, Step = 1, UnitPrice = 2 };

// A transfer of the evening's settle-up, as its 已付 tick names it.
struct PaidTransfer {
    int payer = 0;  // seats, 1 to 4
    int payee = 0;
    std::int64_t fen = 0;
    auto operator<=>(const PaidTransfer&) const = default;
};
inline constexpr int kSettingCount = 3;

// What a ledger command changes besides the rows: the account line, the
// five counters and the selected row (-1 for none). Texts are GBK.
struct LedgerState {
    std::string summary;
    std::array<std::string, kCounterParts.size()> counters;  // parts 1, 3, 5, 7, 9
    int selected = -1;

    bool operator==(const LedgerState&) const = default;
    std::string& counter(int part) { return counters[std::size_t(part / 2)]; }
    const std::string& counter(int part) const { return counters[std::size_t(part / 2)]; }
};

// Indexes that name nothing read as the empty text (or -1) and make writes
// do nothing, as the table's operations promise.
class Evening : public QObject {
    Q_OBJECT
public:
    explicit Evening(QObject* parent = nullptr);
    ~Evening() override;

    // Rows.
    int rowCount() const { return rows_.size(); }
    // The rows that are hands, not reset rows.
    int handRowCount() const { return rows_.size() - resetRows_; }
    const TallyRow& row(int row) const;  // an empty row outside the table
    const std::string& cell(int row, int column) const;
    // The last row's cells 0 to 4: empty texts when there is no row.
    tally::LastRowCells lastRowCells() const;
    int appendRow(std::unique_ptr<TallyRow> row = nullptr);
    // After the last row, in one insertion.
    void appendRows(RowList rows);
    // Puts a row back before the row now at `at` (0 to rowCount()).
    void insertRow(int at, std::unique_ptr<TallyRow> row);
    std::unique_ptr<TallyRow> takeRow(int row);
    RowList takeAllRows();
    void setCell(int row, int column, std::string text);

    // Column headings ("序号", "甲方" ...); a seat's title is its column's.
    const std::string& heading(int column) const;
    // The heading as a command reads it: at most 1023 bytes, cut before a
    // character that would not fit whole.
    std::string columnHeading(int column) const;
    void setHeading(int column, std::string text);

    // The account line, the counters and the selection.
    const std::string& summary() const { return ledger_.summary; }
    void setSummary(std::string text);
    // Parts 1, 3, 5, 7 and 9 of the status bar; others read as empty.
    const std::string& counter(int part) const;
    void setCounter(int part, std::string text);
    int selected() const { return ledger_.selected; }
    // -1 (or less) for none; a row past the last is ignored.
    void setSelected(int row);
    const LedgerState& ledger() const { return ledger_; }
    void setLedger(const LedgerState& ledger);

    // The settings as typed and the player mode.
    const QString& setting(Setting which) const { return settings_[std::size_t(which)]; }
    void setSetting(Setting which, const QString& text);
    tally::SettlementSettings settlementSettings() const;  // GBK
    tally::PlayerMode mode() const { return mode_; }
    void setMode(tally::PlayerMode mode);

    // The seats' names (the empty text for none) and the transfers ticked as
    // paid; the table's texts do not show them.
    const QString& name(int seat) const;  // seat 1 to 4
    void setName(int seat, const QString& name);
    const std::set<PaidTransfer>& paid() const { return paid_; }
    void setPaid(const PaidTransfer& transfer, bool paid);

    // Makes many changes as one: no signal for each, then the whole evening
    // anew (rebuilt, and every value's signal).
    void rebuild(const std::function<void()>& changes);

signals:
    void aboutToRebuild();
    void rebuilt();
    // Row changes, in the order a view needs them.
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void cellChanged(int row, int column);
    void headingChanged(int column);
    // Sent on every write, also of the same text: a control that showed
    // something else shows the model again.
    void summaryChanged();
    void counterChanged(int part);
    void selectedChanged(int row);
    // Sent when the value changes.
    void settingChanged(Setting which);
    void modeChanged(tally::PlayerMode mode);
    void nameChanged(int seat);
    void paidChanged(const PaidTransfer& transfer, bool paid);

private:
    RowStore rows_;
    int resetRows_ = 0;
    std::array<std::string, kColumnCount> headings_;
    LedgerState ledger_;
    std::array<QString, kSettingCount> settings_;
    tally::PlayerMode mode_ = tally::PlayerMode::FourPlayers;
    std::array<QString, 4> names_;
    std::set<PaidTransfer> paid_;
};

// The number of players, 2 to 4, and back.
constexpr int playerCount(tally::PlayerMode mode) { return tally::opponentCount(mode) + 1; }
constexpr tally::PlayerMode modeOfPlayers(int players) {
    return players == 2   ? tally::PlayerMode::TwoPlayers
           : players == 3 ? tally::PlayerMode::ThreePlayers
                          : tally::PlayerMode::FourPlayers;
}

}  // namespace suanpan
