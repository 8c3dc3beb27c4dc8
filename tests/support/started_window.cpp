#include "started_window.hpp"

#include <QCoreApplication>
#include <QTest>

#include "modal_driver.hpp"

namespace suanpan::testing {

void StartedWindow::build(const QString& folder, const QString& answer) {
    buildKeepingNothing();
    folder_ = folder;
    if (folder_.isEmpty()) {
        temporary_ = std::make_unique<QTemporaryDir>();
        folder_ = temporary_->filePath(QStringLiteral("data"));
    }
    answer_ = answer;
    // As the program does, the file is opened and its evening read on a
    // thread of their own from now on.
    keeper_ = std::make_unique<EveningKeeper>(window_->evening(), window_->history(),
                                              EveningKeeper::openAhead(folder_));
    keeper_->startOncePainted(*window_);
    window_->setKeeper(keeper_.get());
}

void StartedWindow::buildKeepingNothing() {
    end();
    window_ = std::make_unique<MainWindow>();
    window_->onWindowCreated();
}

bool StartedWindow::start() {
    if (!window_) build();
    MainWindow& window = *window_;
    ModalAnswer question;
    if (keeper_ && !answer_.isEmpty()) {
        question = ModalAnswer([answer = answer_](QWidget* box) { clickCaption(box, answer); });
    }
    window.centreOnScreen();
    window.show();
    window.activateWindow();
    // Restoring a long evening takes a while under the sanitizers.
    if (keeper_ && !QTest::qWaitFor([this] { return keeper_->started(); }, 30000)) return false;
    question.cancel();
    // A fault's message comes once the start is done.
    QCoreApplication::processEvents();
    // The window is active again once the question has gone.
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

bool StartedWindow::restart(const QString& answer) {
    build(folder_, answer);
    return start();
}

void StartedWindow::end() {
    keeper_.reset();
    window_.reset();
}

void StartedWindow::reset() {
    end();
    temporary_.reset();
    folder_.clear();
}

void winHand(MainWindow& window, int seat, const QString& hu) {
    const ModalAnswer answer([hu](QWidget* prompt) { answerPrompt(prompt, hu); });
    QTest::mouseClick(window.seatWonButton(seat), Qt::LeftButton);
    QCoreApplication::processEvents();
}

}  // namespace suanpan::testing
