#include "modal_keyboard.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace suanpan {

namespace {

// Whether `window` is opened over `dialog` (a menu or a tooltip, or a window
// whose owner chain leads to the dialog), and so not blocked by it.
bool opensOver(const QWindow* window, const QWindow* dialog) {
    if (window->type() == Qt::Popup || window->type() == Qt::ToolTip) return true;
    for (const QWindow* w = window; w != nullptr; w = w->transientParent()) {
        if (w == dialog) return true;
    }
    return false;
}

}  // namespace

void keepKeyboardWhileModal(QWidget& dialog) {
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &dialog,
                     [&dialog](QWindow* focus) {
                         if (focus == nullptr || !dialog.isVisible() ||
                             QApplication::activeModalWidget() != &dialog ||
                             opensOver(focus, dialog.windowHandle())) {
                             return;
                         }
                         dialog.raise();
                         dialog.activateWindow();
                     });
}

}  // namespace suanpan
