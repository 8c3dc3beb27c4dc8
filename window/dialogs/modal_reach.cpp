#include "modal_reach.hpp"

#include <QApplication>
#include <QEvent>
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

// Brings its dialog back whenever the window manager minimises it.
class Unminimiser final : public QObject {
public:
    explicit Unminimiser(QWidget& dialog) : QObject(&dialog), dialog_(dialog) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && dialog_.isVisible() &&
            dialog_.isMinimized()) {
            // After the window manager is done minimising.
            QMetaObject::invokeMethod(this, &Unminimiser::bringBack, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void bringBack() {
        if (!dialog_.isVisible() || !dialog_.isMinimized()) return;
        dialog_.setWindowState(dialog_.windowState() & ~Qt::WindowMinimized);
        dialog_.raise();
        dialog_.activateWindow();
    }

    QWidget& dialog_;
};

}  // namespace

void keepWithinReach(QWidget& dialog) {
    new Unminimiser(dialog);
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
