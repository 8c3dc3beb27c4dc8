// Drives the program's real modal dialogs from inside their own event loops.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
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
// that the test goes on.
inline void whenModalOpens(std::function<void(QWidget*)> action) {
    dialogLeftOpen() = false;
    QTimer::singleShot(0, qApp, [action = std::move(action)]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            whenModalOpens(std::move(action));
            return;
        }
        // Window shortcuts (the mnemonics) need the dialog to be the active window.
        QApplication::setActiveWindow(modal);
        QPointer<QWidget> dialog(modal);
        action(modal);
        if (dialog && dialog->isVisible()) {
            dialogLeftOpen() = true;
            if (auto* d = qobject_cast<QDialog*>(dialog.data())) d->done(QDialog::Rejected);
        }
    });
}

}  // namespace suanpan::testing
