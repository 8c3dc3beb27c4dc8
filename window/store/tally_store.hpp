// The tally kept on disk: one SQLite file in the user's data folder holds
// every evening, the one being played and the finished ones, and the journal
// of every command made in them. Nothing written is ever taken back: a row
// that 删除当前 or 删除全部 takes from the table stays in the file, and an
// undo is one more entry. The table an evening shows is what its journal
// adds up to. Each command is one transaction, synced to the disk before
// the command returns, so a crash or a power cut leaves the file as it was
// after the last command that returned, or after the one under way.
//
// The file, plain to query:
// - `evening`: one row per evening: when it started and finished, and what
//   it shows now: the player mode, the settings as typed, the account line,
//   the selected row, the counters (part1, part3, part5, part7, part9), the
//   number of rows and of hands (rows that are not reset rows) in the table,
//   the last row's balances (b1 to b4) and the seats' names (name1 to
//   name4).
// - `journal`: one entry per command, in order (its id), with the local time
//   it was made (`at`) and the `command`:
//     hand        seat, hu: a won hand
//     reset       a reset row (重新计数)
//     delete      row: 删除当前 took that row (counted from 0 as shown)
//     delete_all  删除全部
//     undo, redo  target: the entry undone or redone
//     setting     setting (0 threshold, 1 step, 2 unit price), value: the text
//     mode        value: the number of players
//     name        seat, value: a seat's name
//     paid        seat (who pays), payee, amount (in fen), value "1" or "0":
//                 a transfer ticked as paid, or not
//     carried     rows kept by an older version of the program, or in the
//                 table when the evening began, carried into it
//   The ledger commands (hand, reset, delete, delete_all, carried) also keep
//   what the window showed after them besides the rows: summary,
//   count_hands, wins_1 to wins_4, selected_before and selected_after.
// - `tally_row`: every row ever added, with the entry that added it
//   (`journal`), its six cells (c0 to c5, GBK) and whether it is a reset row.
// The schema's version is the file's user_version; older files are brought
// up to date when opened, newer ones are left alone.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evening/evening.hpp"

class QThread;

namespace suanpan {

// Why the store does not keep the evening.
enum class StoreFault {
    None,
    FolderUnwritable,  // the data folder cannot be created or written
    DiskFull,
    HeldByAnotherCopy,  // another running copy of the program has the file open
    Corrupt,            // not a database, or a damaged one; moved aside
    Newer,              // written by a newer version of the program
    Failed,             // any other error of the file or the driver
};

enum class JournalCommand {
    Hand,
    Reset,
    Delete,
    DeleteAll,
    Undo,
    Redo,
    Setting,
    Mode,
    Name,
    Paid,
    Carried,
};

struct JournalEntry {
    std::int64_t id = 0;  // given by the store
    JournalCommand command = JournalCommand::Hand;
    QString at;               // local time, ISO 8601 with the offset; given by the store
    int seat = 0;             // hand: the winner; name: the seat; paid: who pays
    std::int32_t hu = 0;      // hand
    int row = -1;             // delete
    std::int64_t target = 0;  // undo, redo
    int setting = -1;         // setting
    QString value;            // setting, mode, name, paid
    int payee = 0;            // paid
    std::int64_t amount = 0;  // paid, in fen
    // Ledger commands: the selected row before, and what the window showed
    // after besides the rows (its `selected` is the row selected after).
    int selectedBefore = -1;
    std::optional<LedgerState> after;
    RowList rows;  // hand, reset: the row added; carried: the rows carried
};

// What the evening's own row keeps of the evening as it stands.
struct EveningState {
    tally::PlayerMode mode = tally::PlayerMode::FourPlayers;
    std::array<QString, kSettingCount> settings;
    LedgerState ledger;
    int rows = 0;
    int hands = 0;
    std::array<std::string, 4> balances;  // the last row's cells 1 to 4
    std::array<QString, 4> names;
};

EveningState stateOf(const Evening& evening);

// An evening as kept: its state and its journal, in order.
struct KeptEvening {
    std::int64_t id = -1;
    EveningState state;
    std::vector<JournalEntry> journal;
};

// An evening as the list of evenings shows it.
struct EveningRecord {
    std::int64_t id = -1;
    QDateTime started;   // local time
    QDateTime finished;  // invalid while the evening goes on
    int players = 4;
    int rows = 0;
    int hands = 0;
    std::array<std::string, 4> balances;  // the last row's cells 1 to 4 (GBK)
    std::array<QString, 4> names;
};

// Takes the entries of a journal one at a time; false to stop.
using JournalVisitor = std::function<bool(JournalEntry&)>;

class TallyStore {
public:
    static constexpr int kSchemaVersion = 2;
    static QString fileName() { return QStringLiteral("tally.sqlite"); }

    explicit TallyStore(QString folder);
    ~TallyStore();
    TallyStore(const TallyStore&) = delete;
    TallyStore& operator=(const TallyStore&) = delete;

    // Creates the folder and the file if need be (on Linux the folder is
    // the user's alone, and so are the file and its companions), brings the
    // schema up to date and takes the file for this process alone. A damaged
    // file is renamed (movedAsideTo()) and kept. On a fault the store stays
    // closed.
    StoreFault open();
    bool isOpen() const { return db_.isOpen(); }
    QString path() const;
    QString movedAsideTo() const { return movedAside_; }
    // The driver's words for the last fault, for the message.
    QString faultDetail() const { return detail_; }

    // The last evening, unless it was finished or shows no rows: its number
    // of rows and how many of them are hands (not reset rows).
    int keptRows() const { return keptRows_; }
    int keptHands() const { return keptHands_; }
    // Reads the last evening and goes on writing into it: its own row into
    // `state`, then its journal, each entry with its rows handed to `each`
    // in order, as soon as they are read (the entry's time is not read). A
    // false from `each` ends the reading there, with no fault of the store's.
    StoreFault continueKept(EveningState& state, const JournalVisitor& each);
    // Marks the last evening finished and begins a new one, as `evening`
    // stands (its rows, if any, carried into it).
    StoreFault startNew(const Evening& evening);
    // The evening being written.
    std::int64_t currentEvening() const { return evening_; }

    // Appends a command to the journal of the evening being written, and
    // keeps the evening as it stands after it, in one transaction; the
    // entry's id and time are filled in. On a fault the transaction is
    // rolled back and the store closes.
    StoreFault append(JournalEntry& entry, const EveningState& now);
    // The selected row alone, as a click on a row leaves it.
    StoreFault setSelected(int row);

    // Every evening in the file, the newest first.
    StoreFault listEvenings(std::vector<EveningRecord>& evenings);
    // Any evening, as kept: its state and its journal.
    StoreFault readEvening(std::int64_t id, KeptEvening& evening);
    // A seat's name or a 已付 tick for any evening, the finished ones too.
    StoreFault appendTo(std::int64_t evening, JournalEntry& entry);

    // The store is used on `thread` from now on; called on the thread that
    // has used it so far. (The connection's driver is its one QObject.)
    void moveToThread(QThread* thread);

private:
    StoreFault fail(const QSqlError& error);
    StoreFault failWith(StoreFault fault, QString detail);
    StoreFault openFile();
    StoreFault migrate();
    bool carryKeptRows();
    StoreFault findKept();
    StoreFault moveAside();
    // Reads go through read calls again once the start is done.
    StoreFault endStartReading();
    void closeFile();
    bool exec(QSqlQuery& query);
    bool exec(const QString& statement);
    bool insertEntry(std::int64_t evening, JournalEntry& entry);
    bool writeState(std::int64_t evening, const EveningState& state);
    template <typename Change>
    StoreFault inTransaction(Change change);
    StoreFault readJournal(std::int64_t evening, bool withTimes, const JournalVisitor& each);

    QString folder_;
    QString connection_;
    QSqlDatabase db_;
    QString movedAside_;
    QString detail_;
    QSqlError lastError_;
    std::int64_t evening_ = -1;  // the evening being written, or the kept one
    int keptRows_ = 0;
    int keptHands_ = 0;
    QSqlQuery insertEntry_;
    QSqlQuery insertRow_;
    QSqlQuery writeState_;
};

// The journal's name of a command in the file, and back.
QString journalCommandName(JournalCommand command);
std::optional<JournalCommand> journalCommandNamed(std::string_view name);

namespace store_files {
// Makes the data folder the user's alone (created so, or put right), and
// the file with its write-ahead log and shared-memory index too, whatever
// the process's umask: store_posix.cpp. Elsewhere the user's folders are
// the user's already: store_windows.cpp. False when the folder cannot be
// made.
bool keepPrivate(const QString& folder, const QString& file);
}  // namespace store_files

}  // namespace suanpan
