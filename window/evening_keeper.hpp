// Keeps the window's evening in a TallyStore: opens the file once the window
// has painted for the first time, offers the last evening back, then stores
// every command's change before the command returns. When the file cannot be
// kept the window goes on as it is, and one message says why.
#pragma once

#include <QObject>
#include <QString>

#include "tally_store.hpp"

namespace suanpan {

class MainWindow;

// The keeper must not outlive the window.
class EveningKeeper : public QObject {
    Q_OBJECT
public:
    EveningKeeper(MainWindow& window, const QString& folder);
    ~EveningKeeper() override;

    // Opens the file, asks whether to go on with the last evening and starts
    // keeping this one. Runs once, on its own after the first paint; later
    // calls do nothing.
    void start();
    bool started() const { return started_; }
    const TallyStore& store() const { return store_; }

    // The question at start and the message for a fault, as shown.
    static QString restoreQuestion(int hands);
    static QString faultMessage(StoreFault fault, const QString& detail);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Ledger windowLedger() const;
    Ledger commandLedger();
    Evening windowEvening() const;
    void restore(Evening evening);
    void keep(StoreFault result);
    void selectionChanged();

    MainWindow& window_;
    TallyStore store_;
    bool started_ = false;
    bool restoring_ = false;
    bool reported_ = false;
    bool selectionChanged_ = false;
    bool selectionPosted_ = false;
};

}  // namespace suanpan
