// The tally kept on disk: one SQLite file in the user's data folder holds
// every evening, the one being played and the finished ones. Each change the
// window makes is one transaction, so a crash or a power cut leaves a file
// that holds the state before a change or after it, never part of one.
//
// The file: `evening` (one row per evening: its settings, player mode,
// account line, selected row and the eleven status-bar texts, and when it
// was finished) and `tally_row` (the table's rows, in the order of their ids).
// The schema's version is the file's user_version; older files are brought
// up to date when opened, newer ones are left alone.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <array>
#include <string>
#include <vector>

#include "tally_model.hpp"

namespace suanpan {

inline constexpr int kStatusPartCount = 11;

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

// The account line, the selected row and the status-bar texts: what a
// command that adds or removes rows changes besides the rows.
struct Ledger {
    int selected = -1;
    QString summary;
    std::array<std::string, kStatusPartCount> parts;  // GBK
};

// A whole evening as the window shows it.
struct Evening {
    RowList rows;  // GBK
    Ledger ledger;
    std::array<QString, 3> settings;  // threshold, step, unit price, as typed
    int players = 4;                  // 2, 3 or 4
};

class TallyStore {
public:
    static constexpr int kSchemaVersion = 1;
    static QString fileName() { return QStringLiteral("tally.sqlite"); }

    explicit TallyStore(QString folder);
    ~TallyStore();
    TallyStore(const TallyStore&) = delete;
    TallyStore& operator=(const TallyStore&) = delete;

    // Creates the folder and the file if need be, brings the schema up to
    // date and takes the file for this process alone. A damaged file is
    // renamed (movedAsideTo()) and kept. On a fault the store stays closed.
    StoreFault open();
    bool isOpen() const { return db_.isOpen(); }
    QString path() const;
    QString movedAsideTo() const { return movedAside_; }
    // The driver's words for the last fault, for the message.
    QString faultDetail() const { return detail_; }

    // The last evening, unless it was finished or holds no rows: its number
    // of rows and how many of them are hands (not reset rows).
    int keptRows() const { return keptRows_; }
    int keptHands() const { return keptHands_; }
    // Reads the last evening whole and goes on writing into it.
    StoreFault continueKept(Evening& evening);
    // Marks the last evening finished and keeps `now` as a new one.
    StoreFault startNew(const Evening& now);

    // One transaction each. On a fault the transaction is rolled back and
    // the store closes.
    StoreFault appendRow(const RowCells& cells, const Ledger& ledger);
    StoreFault deleteRow(int row, const Ledger& ledger);
    StoreFault deleteAllRows(const Ledger& ledger);
    StoreFault setSetting(int index, const QString& text);  // 0 threshold, 1 step, 2 unit price
    StoreFault setPlayers(int players);
    StoreFault setSelected(int row);

private:
    StoreFault fail(const QSqlError& error);
    StoreFault failWith(StoreFault fault, QString detail);
    StoreFault openFile();
    StoreFault migrate();
    StoreFault findKept();
    StoreFault moveAside();
    // Reads go through read calls again once the start is done.
    StoreFault endStartReading();
    void closeFile();
    bool exec(QSqlQuery& query);
    bool exec(const QString& statement);
    bool writeLedger(const Ledger& ledger);
    bool insertRow(const RowCells& cells);
    template <typename Change>
    StoreFault inTransaction(Change change);
    // One column of the evening's row, in a transaction of its own.
    StoreFault setEveningColumn(const QString& column, const QVariant& value);

    QString folder_;
    QString connection_;
    QSqlDatabase db_;
    QString movedAside_;
    QString detail_;
    QSqlError lastError_;
    qint64 evening_ = -1;  // the evening being written, or the kept one
    int keptRows_ = 0;
    int keptHands_ = 0;
    // The ids of the evening's rows, in table order.
    std::vector<qint64> rowIds_;
    QSqlQuery insertRow_;
    QSqlQuery updateLedger_;
};

}  // namespace suanpan
