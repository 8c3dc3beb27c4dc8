// Keeps an evening in a TallyStore: opens the file, offers the last evening
// back, then writes every command into the journal before the command
// returns. When the file cannot be kept the evening goes on as it is, and
// one message says why.
#pragma once

#include <QObject>
#include <QString>

#include "evening/history.hpp"
#include "tally_store.hpp"

class QWidget;

namespace suanpan {

// The keeper must not outlive the evening and its history.
class EveningKeeper : public QObject {
    Q_OBJECT
public:
    EveningKeeper(Evening& evening, History& history, const QString& folder);
    ~EveningKeeper() override;

    // Starts once `window` has painted for the first time: the file does not
    // hold up the window.
    void startOncePainted(QWidget& window);
    // Opens the file, asks whether to go on with the last evening and starts
    // keeping this one. Runs once; later calls do nothing.
    void start();
    bool started() const { return started_; }
    // False once a fault has stopped the keeping.
    bool keeping() const { return keeping_; }
    const TallyStore& store() const { return store_; }
    TallyStore& store() { return store_; }
    // The id of the evening being kept, -1 when none is.
    std::int64_t currentEvening() const { return keeping_ ? store_.currentEvening() : -1; }
    // An entry for another evening than the one being kept (a name or a
    // 已付 tick of a finished evening).
    StoreFault keepFor(std::int64_t evening, JournalEntry entry);
    static JournalEntry paidEntry(const PaidTransfer& transfer, bool paid);

    // The question at start and the message for a fault, as shown.
    static QString restoreQuestion(int hands);
    static QString faultMessage(StoreFault fault, const QString& detail);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the evening what the kept one adds up to, with its commands
    // ready to be undone, and goes on writing into the kept one; a fault
    // when it cannot be read or its journal does not add up.
    StoreFault restore();
    // Appends the entry to the journal: its id, or 0 when it is not kept.
    std::int64_t keepEntry(JournalEntry entry);
    void selectionChanged();
    // Stops keeping after a fault, and says so once the command is done.
    void stopOnFault(StoreFault fault);

    Evening& evening_;
    History& history_;
    TallyStore store_;
    QWidget* painted_ = nullptr;
    bool started_ = false;
    bool keeping_ = false;
    bool reported_ = false;
    bool selectionChanged_ = false;
    bool selectionPosted_ = false;
};

}  // namespace suanpan
