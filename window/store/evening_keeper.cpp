/*
 * Drives the keeping of an evening in a TallyStore. openStore opens the file and, when rows were
 * kept, replays the journal into a fresh Evening. It can run on another thread: openAhead runs it
 * under std::async and hands the results back to the caller's thread. start runs once, after the
 * window's first paint. It waits for the file, asks whether to go on, and then either restores the
 * replayed evening or starts a new one. It then connects the history's and the evening's signals
 * so that each change becomes a journal entry through keepEntry. stopOnFault is the single way
 * out: it clears keeping_, drops those connections and posts one message.
 */
#include "evening_keeper.hpp"

#include <QEvent>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <set>
#include <utility>

#include "dialogs/message_box.hpp"
#include "journal_replay.hpp"
#include "memory/heap_reserve.hpp"

namespace suanpan {

namespace {

// Sized per kept row: an evening of 10,000 kept rows asks for 9,600,000 bytes.
constexpr std::size_t kHeapPerKeptRow = 960;

// Maps each ledger command kind to its journal command. The trailing return is reached only when
// kind holds a value outside the four enumerators.
JournalCommand journalCommand(LedgerCommandKind kind) {
    switch (kind) {
        case LedgerCommandKind::Hand: return JournalCommand::Hand;
        case LedgerCommandKind::Reset: return JournalCommand::Reset;
        case LedgerCommandKind::DeleteCurrent: return JournalCommand::Delete;
        case LedgerCommandKind::DeleteAll: return JournalCommand::DeleteAll;
    }
    return JournalCommand::Hand;
}

}  // namespace

// The promise is fulfilled right after open() and before the replay, so a start() waiting on it
// can ask its question while the journal is still being read. The replay runs only when open
// succeeded and rows were kept; otherwise kept stays null and keptFault stays None.
OpenedStore openStore(TallyStore& store, std::promise<FileOpened>* fileOpened, QThread* owner) {
    OpenedStore opened;
    opened.file.fault = store.open();
    opened.file.keptRows = store.keptRows();
    opened.file.keptHands = store.keptHands();
    if (fileOpened != nullptr) fileOpened->set_value(opened.file);
    if (opened.file.fault == StoreFault::None && opened.file.keptRows > 0) {
        // The evening made again takes about this much of the heap per row
        // kept: its texts, the journal's entries and the undo commands.
        HeapReserve reserve(std::size_t(opened.file.keptRows) * kHeapPerKeptRow);
        // Made again from the evening as a new one stands.
        opened.kept = std::make_unique<Evening>();
        opened.kept->setLedger(clearedLedger());
        JournalReplay replay(*opened.kept, opened.keptCommands);
        // addsUp holds the replay's latest answer, so a journal that the store read without a
        // fault but that the replay rejected still ends as Failed.
        bool addsUp = true;
        opened.keptFault = store.continueKept(
            opened.keptState, [&](JournalEntry& entry) { return addsUp = replay.add(entry); });
        if (opened.keptFault == StoreFault::None && !addsUp) opened.keptFault = StoreFault::Failed;
    }
    // What was made or used here is handed to owner so that its signals and slots run there. When
    // no owner is given, or openStore already runs on owner, nothing moves.
    if (owner != nullptr && owner != QThread::currentThread()) {
        store.moveToThread(owner);
        if (opened.kept) opened.kept->moveToThread(owner);
    }
    return opened;
}

// The file is opened only once start runs. No futures are set, so start calls openStore itself on
// its own thread.
EveningKeeper::EveningKeeper(Evening& evening, History& history, const QString& folder)
    : evening_(evening), history_(history), store_(std::make_unique<TallyStore>(folder)) {}

// Takes the store and both futures. The task behind opening_ uses the store by reference until it
// is done.
EveningKeeper::EveningKeeper(Evening& evening, History& history, StoreOpening opening)
    : evening_(evening),
      history_(history),
      store_(std::move(opening.store)),
      fileOpened_(std::move(opening.fileOpened)),
      opening_(std::move(opening.opened)) {}

// The promise sits in a unique_ptr that is moved into the task, while its future goes into the
// StoreOpening. The store is captured by reference and stays put because the StoreOpening holds it
// in a unique_ptr. owner is the thread that calls openAhead, taken before the task starts.
StoreOpening EveningKeeper::openAhead(const QString& folder) {
    StoreOpening opening;
    opening.store = std::make_unique<TallyStore>(folder);
    auto fileOpened = std::make_unique<std::promise<FileOpened>>();
    opening.fileOpened = fileOpened->get_future();
    // std::launch::async makes the task run on a thread of its own rather than deferred.
    opening.opened = std::async(
        std::launch::async,
        [&store = *opening.store, promise = std::move(fileOpened),
         owner = QThread::currentThread()] { return openStore(store, promise.get(), owner); });
    return opening;
}

EveningKeeper::~EveningKeeper() = default;

QString EveningKeeper::restoreQuestion(int hands) {
    return QStringLiteral(u"上次的记录还在（共%1手），要接着记吗？").arg(hands);
}

// None and Failed share the general text. detail is placed only in the FolderUnwritable, Corrupt
// and general texts; the other faults ignore it.
QString EveningKeeper::faultMessage(StoreFault fault, const QString& detail) {
    QString why;
    switch (fault) {
        case StoreFault::FolderUnwritable:
            why = QStringLiteral(u"存放记录的文件夹无法建立或写入（%1）").arg(detail);
            break;
        case StoreFault::DiskFull: why = QStringLiteral(u"磁盘已满"); break;
        case StoreFault::HeldByAnotherCopy:
            why = QStringLiteral(u"另一个桌边算盘窗口已经打开，记录由它保存");
            break;
        case StoreFault::Corrupt:
            why = QStringLiteral(u"记录文件已损坏，已改名保留为 %1").arg(detail);
            break;
        case StoreFault::Newer:
            why = QStringLiteral(u"记录文件是更新版本的桌边算盘写的，这个版本不能改动它");
            break;
        case StoreFault::None:
        case StoreFault::Failed:
            why = QStringLiteral(u"读写记录文件时出错（%1）").arg(detail);
            break;
    }
    // The reason on a line of its own, so that no sentence is broken
    // before its last characters.
    return QStringLiteral(
               u"这次的记录不会保存到磁盘上：\n%1。\n\n照样可以记账，但关闭程序后记录就没有了。")
        .arg(why);
}

// Records the window and filters its events, so start is posted from the event loop after the
// window's first paint.
void EveningKeeper::startOncePainted(QWidget& window) {
    painted_ = &window;
    window.installEventFilter(this);
}

// The filter comes off at the first Paint. The zero-delay timer lets that paint finish before
// start blocks on the file or shows a modal question. Returning false lets the window paint as
// usual.
bool EveningKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == painted_ && event->type() == QEvent::Paint) {
        painted_->removeEventFilter(this);
        painted_ = nullptr;
        QTimer::singleShot(0, this, &EveningKeeper::start);
    }
    return false;
}

void EveningKeeper::start() {
    if (started_) return;
    started_ = true;
    // When start is called before the window has painted, the filter is taken off here so that a
    // later paint posts nothing.
    if (painted_ != nullptr) painted_->removeEventFilter(this);
    // The question is asked as soon as the file is open, while the kept
    // evening is still being read.
    std::optional<OpenedStore> opened;
    FileOpened file;
    // With an opening, get() waits only until the file is open. Without one, the whole openStore,
    // replay included, runs here on this thread.
    if (fileOpened_.valid()) {
        file = fileOpened_.get();
    } else {
        opened = openStore(*store_);
        file = opened->file;
    }
    MessageResult answer = MessageResult::No;
    // The question is asked only when the file opened and holds rows. Otherwise answer stays No,
    // which starts a new evening.
    if (file.fault == StoreFault::None && file.keptRows > 0) {
        answer = showMessage(restoreQuestion(file.keptHands),
                             message_style::kYesNo | message_style::kIconQuestion,
                             QStringLiteral(u"温馨提示"));
    }
    // Waits here for the replay, after the answer. When openStore ran here, opened already holds
    // its result.
    if (!opened) opened = opening_.get();
    StoreFault fault = file.fault;
    if (fault == StoreFault::None) {
        fault = answer == MessageResult::Yes ? restore(*opened) : store_->startNew(evening_);
    }
    if (fault != StoreFault::None) {
        stopOnFault(fault);
        return;
    }
    // Set only once restoring or starting succeeded; until then keepEntry keeps nothing and
    // returns 0.
    keeping_ = true;

    // Hand and Reset entries carry a copy of the row at change.row, which the replay needs: it
    // rejects them without exactly one row. The returned id is stored on the command, so later
    // undo and redo entries can name it as their target.
    connect(&history_, &History::performed, this, [this](LedgerCommand& command) {
        const LedgerChange& change = command.change();
        JournalEntry entry;
        entry.command = journalCommand(change.kind);
        entry.seat = change.seat;
        entry.hu = change.hu;
        entry.row = change.row;
        entry.selectedBefore = change.before->selected;
        entry.after = *change.after;
        if (change.kind == LedgerCommandKind::Hand || change.kind == LedgerCommandKind::Reset) {
            entry.rows.push_back(std::make_unique<TallyRow>(evening_.row(change.row)));
        }
        command.journalId = keepEntry(std::move(entry));
    });
    // Builds one slot per direction. The target is the journalId the command got when it was
    // performed, which is 0 if it was not kept.
    const auto undoOrRedo = [this](JournalCommand which) {
        return [this, which](LedgerCommand& command) {
            JournalEntry entry;
            entry.command = which;
            entry.target = command.journalId;
            keepEntry(std::move(entry));
        };
    };
    connect(&history_, &History::undone, this, undoOrRedo(JournalCommand::Undo));
    connect(&history_, &History::redone, this, undoOrRedo(JournalCommand::Redo));
    // The replay skips setting, mode and name entries. Each append also passes stateOf(evening_),
    // and restore takes these values from that kept state.
    connect(&evening_, &Evening::settingChanged, this, [this](Setting which) {
        JournalEntry entry;
        entry.command = JournalCommand::Setting;
        entry.setting = int(which);
        entry.value = evening_.setting(which);
        keepEntry(std::move(entry));
    });
    connect(&evening_, &Evening::modeChanged, this, [this](tally::PlayerMode mode) {
        JournalEntry entry;
        entry.command = JournalCommand::Mode;
        // The mode is kept as its player count, written as text.
        entry.value = QString::number(playerCount(mode));
        keepEntry(std::move(entry));
    });
    connect(&evening_, &Evening::nameChanged, this, [this](int seat) {
        JournalEntry entry;
        entry.command = JournalCommand::Name;
        entry.seat = seat;
        entry.value = evening_.name(seat);
        keepEntry(std::move(entry));
    });
    connect(&evening_, &Evening::paidChanged, this,
            [this](const PaidTransfer& t, bool paid) { keepEntry(paidEntry(t, paid)); });
    // Selection moves are not written at once; selectionChanged batches them.
    connect(&evening_, &Evening::selectedChanged, this, &EveningKeeper::selectionChanged);
}

// The payer goes into seat and the fen into amount. paid is written as "1" or "0", which the
// replay compares with "1".
JournalEntry EveningKeeper::paidEntry(const PaidTransfer& transfer, bool paid) {
    JournalEntry entry;
    entry.command = JournalCommand::Paid;
    entry.seat = transfer.payer;
    entry.payee = transfer.payee;
    entry.amount = transfer.fen;
    entry.value = paid ? QStringLiteral("1") : QStringLiteral("0");
    return entry;
}

// Refused with Failed while not keeping. A fault here also stops the keeping of the current
// evening.
StoreFault EveningKeeper::keepFor(std::int64_t evening, JournalEntry entry) {
    if (!keeping_) return StoreFault::Failed;
    const StoreFault fault = store_->appendTo(evening, entry);
    stopOnFault(fault);
    return fault;
}

StoreFault EveningKeeper::restore(OpenedStore& opened) {
    // A file that could not be read restores nothing.
    if (opened.keptFault != StoreFault::None) return opened.keptFault;
    const EveningState& kept = opened.keptState;
    Evening& made = *opened.kept;
    // Rebuilt out of sight: the controls show the evening once it is whole,
    // and the undo stack says nothing until then either (the window reads
    // it again when the evening is rebuilt).
    evening_.rebuild([&] {
        const QSignalBlocker quietStack(&history_.stack());
        // The current rows are taken out and dropped before the replayed rows move in.
        evening_.takeAllRows();
        evening_.appendRows(made.takeAllRows());
        evening_.setLedger(made.ledger());
        // Walks a copy because setPaid changes the set it is clearing.
        for (const PaidTransfer& t : std::set<PaidTransfer>(evening_.paid())) {
            evening_.setPaid(t, false);
        }
        for (const PaidTransfer& t : made.paid()) evening_.setPaid(t, true);
        // The replayed commands go to the history, so they can be undone after restoring.
        history_.adopt(std::move(opened.keptCommands));
        // Settings, mode, names and selection come from the kept state, not from the replay.
        for (int s = 0; s < kSettingCount; ++s) {
            evening_.setSetting(Setting(s), kept.settings[std::size_t(s)]);
        }
        evening_.setMode(kept.mode);
        // Seats 1 to 4 map to names[0] to names[3].
        for (int seat = 1; seat <= 4; ++seat)
            evening_.setName(seat, kept.names[std::size_t(seat - 1)]);
        evening_.setSelected(kept.ledger.selected);
    });
    return StoreFault::None;
}

// Clearing the flag cancels a posted selection write, because the appended state already holds the
// selection. Returns the entry's id after the append, or 0 when not keeping or on a fault.
std::int64_t EveningKeeper::keepEntry(JournalEntry entry) {
    if (!keeping_) return 0;
    selectionChanged_ = false;  // kept with the command's change
    const StoreFault fault = store_->append(entry, stateOf(evening_));
    stopOnFault(fault);
    return fault == StoreFault::None ? entry.id : 0;
}

// Several selection changes in one pass of the event loop post a single timer. The timer writes
// only if no keepEntry cleared the flag in between. For example, two moves followed by no command
// give one setSelected call.
void EveningKeeper::selectionChanged() {
    // A command that moves the selection keeps it with the rest of its
    // change; a click on a row is kept once the click is done with.
    if (!keeping_) return;
    selectionChanged_ = true;
    if (selectionPosted_) return;
    selectionPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        selectionPosted_ = false;
        if (!selectionChanged_ || !keeping_) return;
        selectionChanged_ = false;
        stopOnFault(store_->setSelected(evening_.selected()));
    });
}

// reported_ makes this act once, so a later fault is neither shown nor reported again. The message
// text, with faultDetail, is built now, at the time of the fault.
void EveningKeeper::stopOnFault(StoreFault fault) {
    if (fault == StoreFault::None || reported_) return;
    reported_ = true;
    keeping_ = false;
    disconnect(&history_, nullptr, this, nullptr);
    disconnect(&evening_, nullptr, this, nullptr);
    // Shown once the command that met the fault has finished.
    QTimer::singleShot(0, this, [text = faultMessage(fault, store_->faultDetail())] {
        showMessage(text, message_style::kOk | message_style::kIconExclamation,
                    QStringLiteral(u"温馨提示"));
    });
}

}  // namespace suanpan
