// Drives the program's real modal dialogs from inside their own event loops.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace suanpan::testing {

// What a test does with a dialog once it is open.
using DialogAction = std::function<void(QWidget*)>;

// The prompt's box to type into; null in a message box.
inline QLineEdit* promptEdit(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("valueEdit"));
}

inline bool isPrompt(QWidget* dialog) { return promptEdit(dialog) != nullptr; }

// Puts `text` in the prompt's box and presses Enter.
inline void answerPrompt(QWidget* prompt, const QString& text) {
    if (QLineEdit* edit = promptEdit(prompt)) {
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
}

// Clicks the button with this caption, if the dialog has one.
inline void clickCaption(QWidget* dialog, const QString& caption) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == caption) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
}

// Clicks the button of that object name, if the dialog has one.
inline void clickButton(QWidget* dialog, const char* name) {
    if (auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name))) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

// What a dialog asked.
struct Asked {
    QString title;
    QString text;  // the message, or the prompt's text
    QStringList buttons;
    bool icon = false;
    bool prompt = false;
};

inline Asked askedIn(QWidget* dialog) {
    Asked asked;
    asked.title = dialog->windowTitle();
    asked.prompt = isPrompt(dialog);
    const auto* text = dialog->findChild<QLabel*>(asked.prompt ? QStringLiteral("promptText")
                                                               : QStringLiteral("messageText"));
    if (text) asked.text = text->text();
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        asked.buttons << button->text();
    asked.icon = dialog->findChild<QLabel*>(QStringLiteral("messageIcon")) != nullptr;
    return asked;
}

namespace detail {

inline QWidget* openModal() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->isVisible() ? modal : nullptr;
}

// Runs `action` on the open dialog, made the active window first: window
// shortcuts (the mnemonics) need it. An action is expected to close the
// dialog the way a user would; one that does not has it shut, so that the
// test goes on: true then.
inline bool answer(QWidget* modal, const DialogAction& action) {
    QApplication::setActiveWindow(modal);
    QPointer<QWidget> dialog(modal);
    if (action) action(modal);
    if (!dialog || !dialog->isVisible()) return false;
    if (auto* d = qobject_cast<QDialog*>(dialog.data())) d->done(QDialog::Rejected);
    return true;
}

}  // namespace detail

// Whether the last dialog driven by whenModalOpens was still open after its
// action and had to be shut by the driver.
inline bool& dialogLeftOpen() {
    static bool leftOpen = false;
    return leftOpen;
}

// Once a modal dialog is shown, runs `action` on it (see detail::answer);
// a dialog left open is noted in dialogLeftOpen(). The driver waits until a
// dialog opens or the returned flag is cleared: clear it before anything the
// action refers to goes away, in case no dialog came (ModalAnswer does so on
// its own).
inline std::shared_ptr<bool> whenModalOpens(DialogAction action,
                                            std::shared_ptr<bool> waiting = nullptr) {
    if (!waiting) waiting = std::make_shared<bool>(true);
    dialogLeftOpen() = false;
    QTimer::singleShot(0, qApp, [action = std::move(action), waiting]() mutable {
        if (!*waiting) return;
        QWidget* modal = detail::openModal();
        if (modal == nullptr) {
            whenModalOpens(std::move(action), waiting);
            return;
        }
        *waiting = false;
        const bool leftOpen = detail::answer(modal, action);
        dialogLeftOpen() = leftOpen;
    });
    return waiting;
}

// whenModalOpens for the lifetime of an object: a dialog that has not come
// by the time it goes is no longer waited for.
class ModalAnswer {
public:
    ModalAnswer() = default;
    explicit ModalAnswer(DialogAction action) : waiting_(whenModalOpens(std::move(action))) {}
    ModalAnswer(ModalAnswer&&) = default;
    ModalAnswer& operator=(ModalAnswer&& other) noexcept {
        cancel();
        waiting_ = std::move(other.waiting_);
        return *this;
    }
    ~ModalAnswer() { cancel(); }
    bool pending() const { return waiting_ && *waiting_; }
    void cancel() {
        if (waiting_) *waiting_ = false;
    }

private:
    std::shared_ptr<bool> waiting_;
};

// Answers every modal dialog that opens while it lives, in turn: each with
// the next answer expected, and once none is left with `otherwise`; without
// that, such a dialog is noted as unexpected and shut. Each dialog is noted
// as asked; one that its answer leaves open is counted and shut (see
// detail::answer). An answer that no dialog came for goes with the script.
// It answers from a timer, where whenModalOpens answers from a posted
// event: there the closing dialog's own posted events are handled before
// its loop ends, which a benchmark would time.
class ModalScript {
public:
    explicit ModalScript(DialogAction otherwise = nullptr) : otherwise_(std::move(otherwise)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void expect(DialogAction answer) { answers_.push_back(std::move(answer)); }
    int unanswered() const { return int(answers_.size()); }
    const QList<Asked>& asked() const { return asked_; }
    const QList<Asked>& unexpected() const { return unexpected_; }
    int leftOpen() const { return leftOpen_; }
    // Forgets what was asked and expected.
    void clear() {
        answers_.clear();
        asked_.clear();
        unexpected_.clear();
        leftOpen_ = 0;
    }

private:
    void poll() {
        // An answer that waits (a mnemonic's button shows itself pressed
        // first) runs the event loop while its dialog is still open.
        if (busy_) return;
        QWidget* modal = detail::openModal();
        if (modal == nullptr) return;
        busy_ = true;
        asked_ << askedIn(modal);
        DialogAction answer = otherwise_;
        if (!answers_.empty()) {
            answer = std::move(answers_.front());
            answers_.pop_front();
        } else if (!answer) {
            unexpected_ << asked_.last();
        }
        if (detail::answer(modal, answer) && answer) ++leftOpen_;
        busy_ = false;
    }

    DialogAction otherwise_;
    std::deque<DialogAction> answers_;
    QList<Asked> asked_, unexpected_;
    int leftOpen_ = 0;
    bool busy_ = false;
    QTimer timer_;
};

// Once a pop-up menu is shown, runs `action` on it from inside the menu's
// own loop. An action that leaves the menu open has it closed by the driver,
// as a click elsewhere would. The driver waits until the returned flag is
// cleared, for a test that expects no menu.
inline std::shared_ptr<bool> whenPopupOpens(std::function<void(QMenu*)> action,
                                            std::shared_ptr<bool> waiting = nullptr) {
    if (!waiting) waiting = std::make_shared<bool>(true);
    QTimer::singleShot(0, qApp, [action = std::move(action), waiting]() mutable {
        if (!*waiting) return;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) {
            whenPopupOpens(std::move(action), waiting);
            return;
        }
        *waiting = false;
        QPointer<QMenu> open(menu);
        action(menu);
        if (open && open->isVisible()) open->close();
    });
    return waiting;
}

}  // namespace suanpan::testing
