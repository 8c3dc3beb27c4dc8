// The main window started as the program starts it (runMainWindow), for the
// window's tests and benchmarks.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "main_window.hpp"
#include "store/evening_keeper.hpp"

namespace suanpan::testing {

// A main window, built, shown and made active with its keeper started, as
// the program has it once its event loop runs; used like a pointer to the
// window. It ends as the program ends: the keeper goes, then the window.
class StartedWindow {
public:
    StartedWindow() = default;
    // Built and not yet shown, as build() leaves it.
    explicit StartedWindow(const QString& folder, const QString& answer = QStringLiteral(u"是")) {
        build(folder, answer);
    }
    StartedWindow(StartedWindow&&) noexcept = default;
    StartedWindow& operator=(StartedWindow&&) = delete;
    ~StartedWindow() { reset(); }

    // The window and its keeper made, nothing shown or kept yet: a test can
    // look at the window as built, or connect to its evening before the
    // keeper does. The evening is kept in `folder` (empty: a temporary
    // folder of the window's own, made afresh); the question at start,
    // whether to go on with the last evening, is answered with the button
    // `answer` (empty: the test's own answers take it). Ends the window of
    // an earlier start first.
    void build(const QString& folder = {}, const QString& answer = QStringLiteral(u"是"));
    // The window alone, with no keeper: for a benchmark of the window's own
    // time or memory.
    void buildKeepingNothing();
    // Shows the window built (or built with the defaults): centred, shown
    // and made active, the keeper started by the first paint and the
    // question answered. False when the keeper did not start or the window
    // did not become active.
    [[nodiscard]] bool start();
    // The program ended and started again on the same data folder.
    [[nodiscard]] bool restart(const QString& answer = QStringLiteral(u"是"));
    // The keeper goes, as at the program's end; the window stays.
    void endKeeping() { keeper_.reset(); }
    // The window ends, and its temporary folder goes.
    void reset();

    MainWindow* get() const { return window_.get(); }
    MainWindow* operator->() const { return window_.get(); }
    MainWindow& operator*() const { return *window_; }
    EveningKeeper* keeper() const { return keeper_.get(); }
    const QString& folder() const { return folder_; }

private:
    void end();

    QString folder_, answer_;
    std::unique_ptr<QTemporaryDir> temporary_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<EveningKeeper> keeper_;
};

// Presses a seat's won button and answers the prompt with `hu`.
void winHand(MainWindow& window, int seat, const QString& hu);

}  // namespace suanpan::testing
