/*
 * Binds the main window to a TallyStore file. The keeper filters the window's events, and the
 * first paint posts start, which opens the store. start then either loads the kept evening into
 * the window or stores the window's present evening as a new one. From then on, each appended or
 * deleted row, setting edit, mode radio and selection change is written through the store, and
 * keep checks every result. The first fault cuts every connection and posts one message;
 * `restoring_` stops writes while a loaded evening is put into the window.
 */
#include "evening_keeper.hpp"

#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <utility>

#include "counter_status_bar.hpp"
#include "dialogs/message_box.hpp"
#include "main_window.hpp"
#include "table_ops.hpp"
#include "tally_list.hpp"

namespace suanpan {

namespace {

// Index i is the setting index that store_.setSetting and Evening::settings use.
std::array<QLineEdit*, 3> settingEdits(const MainWindow& w) {
    return {w.thresholdEdit(), w.stepEdit(), w.unitPriceEdit()};
}

// Radio i stands for 2 + i players.
std::array<QRadioButton*, 3> modeRadios(const MainWindow& w) {
    return {w.twoPlayersRadio(), w.threePlayersRadio(), w.fourPlayersRadio()};
}

}  // namespace

EveningKeeper::EveningKeeper(MainWindow& window, const QString& folder)
    : window_(window), store_(folder) {
    window_.installEventFilter(this);
}

EveningKeeper::~EveningKeeper() = default;

QString EveningKeeper::restoreQuestion(int hands) {
    return QStringLiteral(u"上次的记录还在（共%1手），要接着记吗？").arg(hands);
}

QString EveningKeeper::faultMessage(StoreFault fault, const QString& detail) {
    QString why;
    switch (fault) {
        case StoreFault::FolderUnwritable:
            why = QStringLiteral(u"存放记录的文件夹无法建立或写入（%1）").arg(detail);
            break;
        case StoreFault::DiskFull:
            why = QStringLiteral(u"磁盘已满");
            break;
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
    return QStringLiteral(u"这次的记录不会保存到磁盘上：%1。\n\n照样可以记账，但关闭程序后记录就没有了。")
        .arg(why);
}

bool EveningKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Paint) {
        // Once the first paint is done: the file does not hold up the window.
        window_.removeEventFilter(this);
        // Posted, so start runs only after this paint event has been handled.
        QTimer::singleShot(0, this, &EveningKeeper::start);
    }
    // Never consumed: the paint itself goes on.
    return false;
}

void EveningKeeper::start() {
    if (started_) return;
    started_ = true;
    // Also covers a direct call made before any paint, which would otherwise leave the filter in
    // place.
    window_.removeEventFilter(this);
    StoreFault fault = store_.open();
    if (fault == StoreFault::None && store_.keptRows() > 0) {
        const MessageResult answer =
            showMessage(restoreQuestion(store_.keptHands()),
                        message_style::kYesNo | message_style::kIconQuestion,
                        QStringLiteral(u"温馨提示"));
        if (answer == MessageResult::Yes) {
            Evening evening;
            // The window changes only if the kept evening was read in full.
            fault = store_.continueKept(evening);
            if (fault == StoreFault::None) restore(std::move(evening));
        } else {
            // Declining replaces the kept evening with the window's present one.
            fault = store_.startNew(windowEvening());
        }
    } else if (fault == StoreFault::None) {
        fault = store_.startNew(windowEvening());
    }
    // A fault from open, continue or start leaves the keeper unconnected, so nothing later is
    // stored.
    if (fault != StoreFault::None) {
        keep(fault);
        return;
    }

    connect(&window_, &MainWindow::rowAppended, this, [this](int row) {
        RowCells cells;
        for (int c = 0; c < kColumnCount; ++c) {
            cells[std::size_t(c)] = readCell(*window_.tallyList(), row, c);
        }
        // The row is read back from the table as shown and stored together with the ledger the
        // command left.
        keep(store_.appendRow(cells, commandLedger()));
    });
    connect(&window_, &MainWindow::rowDeleted, this,
            [this](int row) { keep(store_.deleteRow(row, commandLedger())); });
    connect(&window_, &MainWindow::allRowsDeleted, this,
            [this] { keep(store_.deleteAllRows(commandLedger())); });
    const auto edits = settingEdits(window_);
    for (int i = 0; i < 3; ++i) {
        connect(edits[std::size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // restore sets these texts, and writing them back would only repeat what was read.
            if (!restoring_) keep(store_.setSetting(i, text));
        });
    }
    const auto radios = modeRadios(window_);
    for (int i = 0; i < 3; ++i) {
        connect(radios[std::size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            // toggled fires for the button turned off too; only the one turned on stores, e.g.
            // index 1 stores 3 players.
            if (on && !restoring_) keep(store_.setPlayers(2 + i));
        });
    }
    connect(window_.tallyList()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EveningKeeper::selectionChanged);
}

Ledger EveningKeeper::windowLedger() const {
    Ledger ledger;
    ledger.selected = currentRow(*window_.tallyList());
    ledger.summary = window_.summaryLabel()->text();
    for (int p = 0; p < kStatusPartCount; ++p) {
        ledger.parts[std::size_t(p)] = readPart(*window_.counterStatusBar(), p);
    }
    return ledger;
}

Evening EveningKeeper::windowEvening() const {
    Evening evening;
    const TallyList& list = *window_.tallyList();
    evening.rows.reserve(std::size_t(countRows(list)));
    for (int r = 0; r < countRows(list); ++r) {
        RowCells& cells = *evening.rows.emplace_back(std::make_unique<RowCells>());
        for (int c = 0; c < kColumnCount; ++c) cells[std::size_t(c)] = readCell(list, r, c);
    }
    evening.ledger = windowLedger();
    const auto edits = settingEdits(window_);
    for (std::size_t i = 0; i < 3; ++i) evening.settings[i] = edits[i]->text();
    const auto radios = modeRadios(window_);
    for (std::size_t i = 0; i < 3; ++i) {
        // If no radio is checked, Evening's own default count stays.
        if (radios[i]->isChecked()) evening.players = 2 + int(i);
    }
    return evening;
}

void EveningKeeper::restore(Evening evening) {
    restoring_ = true;
    TallyList& list = *window_.tallyList();
    // The table is emptied first, so the kept rows are the only ones.
    deleteAllRows(list);
    list.tallyModel().appendRows(std::move(evening.rows));
    window_.summaryLabel()->setText(evening.ledger.summary);
    for (int p = 0; p < kStatusPartCount; ++p) {
        writePart(*window_.counterStatusBar(), p, evening.ledger.parts[std::size_t(p)]);
    }
    const auto edits = settingEdits(window_);
    for (std::size_t i = 0; i < 3; ++i) {
        edits[i]->setText(evening.settings[i]);
        // Cursor at 0 so the start of a long text shows.
        edits[i]->setCursorPosition(0);
    }
    // The mode as its radio button's click leaves it: selected, and the seat
    // buttons enabled to match.
    switch (evening.players) {
        case 2:
            window_.twoPlayersRadio()->setChecked(true);
            window_.onTwoPlayers();
            break;
        case 3:
            window_.threePlayersRadio()->setChecked(true);
            window_.onThreePlayers();
            break;
        // Any count but 2 or 3 shows four players.
        default:
            window_.fourPlayersRadio()->setChecked(true);
            window_.onFourPlayers();
            break;
    }
    setCurrentRow(list, evening.ledger.selected);
    scrollRowIntoView(list, evening.ledger.selected);
    focusTable(list);
    restoring_ = false;
}

Ledger EveningKeeper::commandLedger() {
    // A selection write already posted for this event then finds nothing to do.
    selectionChanged_ = false;  // stored with the command's change
    return windowLedger();
}

void EveningKeeper::selectionChanged() {
    // A command that moves the selection stores it with the rest of its
    // change; a click on a row is stored once the click is done with.
    if (restoring_) return;
    selectionChanged_ = true;
    // Many selection signals in one pass of the event loop become one posted write.
    if (selectionPosted_) return;
    selectionPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        selectionPosted_ = false;
        if (!selectionChanged_) return;
        selectionChanged_ = false;
        // The row is read when the write runs, not when the signal came.
        keep(store_.setSelected(currentRow(*window_.tallyList())));
    });
}

void EveningKeeper::keep(StoreFault result) {
    // After the first fault every later result is ignored, so the message is shown once.
    if (result == StoreFault::None || reported_) return;
    reported_ = true;
    disconnect(&window_, nullptr, this, nullptr);
    for (QLineEdit* edit : settingEdits(window_)) disconnect(edit, nullptr, this, nullptr);
    for (QRadioButton* radio : modeRadios(window_)) disconnect(radio, nullptr, this, nullptr);
    disconnect(window_.tallyList()->selectionModel(), nullptr, this, nullptr);
    // Shown once the command that met the fault has finished.
    QTimer::singleShot(0, this, [text = faultMessage(result, store_.faultDetail())] {
        showMessage(text, message_style::kOk | message_style::kIconExclamation,
                    QStringLiteral(u"温馨提示"));
    });
}

}  // namespace suanpan
