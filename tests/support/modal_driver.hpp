// Drives the program's real modal dialogs from inside their own event loops.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

namespace suanpan::testing {

// Whether the last dialog driven by whenModalOpens was still open after its
// action and had to be shut by the driver.
inline bool& dialogLeftOpen() {
    static bool leftOpen = false;
    return leftOpen;
}

// Once a modal dialog is shown, runs `action` on it from inside the dialog's
// event loop. An action is expected to close the dialog the way a user would;
// one that does not is noted in dialogLeftOpen() and the dialog is shut so
// that the test goes on. The driver waits until a dialog opens or the
// returned flag is cleared: clear it before anything the action refers to
// goes away, in case no dialog came (ModalAnswer does so on its own).
inline std::shared_ptr<bool> whenModalOpens(std::function<void(QWidget*)> action,
                                            std::shared_ptr<bool> waiting = nullptr) {
    if (!waiting) waiting = std::make_shared<bool>(true);
    dialogLeftOpen() = false;
    QTimer::singleShot(0, qApp, [action = std::move(action), waiting]() mutable {
        if (!*waiting) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            whenModalOpens(std::move(action), waiting);
            return;
        }
        *waiting = false;
        // Window shortcuts (the mnemonics) need the dialog to be the active window.
        QApplication::setActiveWindow(modal);
        QPointer<QWidget> dialog(modal);
        action(modal);
        if (dialog && dialog->isVisible()) {
            dialogLeftOpen() = true;
            if (auto* d = qobject_cast<QDialog*>(dialog.data())) d->done(QDialog::Rejected);
        }
    });
    return waiting;
}

// whenModalOpens for the lifetime of an object: a dialog that has not come
// by the time it goes is no longer waited for.
class ModalAnswer {
public:
    ModalAnswer() = default;
    explicit ModalAnswer(std::function<void(QWidget*)> action)
        : waiting_(whenModalOpens(std::move(action))) {}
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
