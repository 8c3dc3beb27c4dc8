// Keeps an evening in a TallyStore: opens the file, offers the last evening
// back, then writes every command into the journal before the command
// returns. When the file cannot be kept the evening goes on as it is, and
// one message says why.
#pragma once

#include <QObject>
#include <QString>
#include <future>
#include <memory>

#include "evening/history.hpp"
#include "tally_store.hpp"

class QThread;
class QWidget;

namespace suanpan {

// What opening the file found before the evening it kept is read.
struct FileOpened {
    StoreFault fault = StoreFault::None;
    int keptRows = 0;  // as TallyStore::keptRows() and keptHands()
    int keptHands = 0;
};

// What opening the file found.
struct OpenedStore {
    FileOpened file;
    // The evening the file kept, when it kept one:
    StoreFault keptFault = StoreFault::None;  // of reading it
    EveningState keptState;
    std::unique_ptr<Evening> kept;  // what its journal adds up to
    CommandList keptCommands;
};

// Opens the store and reads the evening it kept, made again from its
// journal, on any thread: what it makes belongs to `owner` when it returns
// (null: the thread it ran on). `fileOpened`, if given, is told as soon
// as the file is open. The evening is read before anyone is asked whether to
// go on with it, so that it is ready once the answer is given.
OpenedStore openStore(TallyStore& store, std::promise<FileOpened>* fileOpened = nullptr,
                      QThread* owner = nullptr);

// A store being opened on a thread of its own, for a keeper to take over.
struct StoreOpening {
    std::unique_ptr<TallyStore> store;
    std::future<FileOpened> fileOpened;
    std::future<OpenedStore> opened;
};

// The keeper must not outlive the evening and its history.
class EveningKeeper : public QObject {
    Q_OBJECT
public:
    // Opens the file in `folder` when it starts.
    EveningKeeper(Evening& evening, History& history, const QString& folder);
    // Takes over a store being opened; start() waits for it. Until then the
    // store is the opening's.
    EveningKeeper(Evening& evening, History& history, StoreOpening opening);
    ~EveningKeeper() override;

    // Begins to open the file in `folder`, and to read the evening it kept,
    // on a thread of its own: the window can be built meanwhile. What it
    // makes belongs to the calling thread, which may be the application's
    // before the application object exists.
    static StoreOpening openAhead(const QString& folder);

    // Starts once `window` has painted for the first time: the file does not
    // hold up the window.
    void startOncePainted(QWidget& window);
    // Opens the file, asks whether to go on with the last evening and starts
    // keeping this one. Runs once; later calls do nothing.
    void start();
    bool started() const { return started_; }
    // False once a fault has stopped the keeping.
    bool keeping() const { return keeping_; }
    const TallyStore& store() const { return *store_; }
    TallyStore& store() { return *store_; }
    // The id of the evening being kept, -1 when none is.
    std::int64_t currentEvening() const { return keeping_ ? store_->currentEvening() : -1; }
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
    // when it could not be read or its journal does not add up.
    StoreFault restore(OpenedStore& opened);
    // Appends the entry to the journal: its id, or 0 when it is not kept.
    std::int64_t keepEntry(JournalEntry entry);
    void selectionChanged();
    // Stops keeping after a fault, and says so once the command is done.
    void stopOnFault(StoreFault fault);

    Evening& evening_;
    History& history_;
    std::unique_ptr<TallyStore> store_;
    // Declared after the store, which the opening uses until it is done.
    std::future<FileOpened> fileOpened_;
    std::future<OpenedStore> opening_;
    QWidget* painted_ = nullptr;
    bool started_ = false;
    bool keeping_ = false;
    bool reported_ = false;
    bool selectionChanged_ = false;
    bool selectionPosted_ = false;
};

}  // namespace suanpan
