// The start-up benchmark's hook. With SUANPAN_EXIT_AFTER_FIRST_PAINT set in
// the environment, the program prints the wall-clock time at which its first
// window finished its first paint, as "first-paint-us MICROSECONDS" (since
// the Unix epoch) on standard output, and ends with exit code 0. Set to
// "restore", it answers 是 to the question whether to go on with the last
// evening, and reports the first paint of the main window after the answer:
// the window with the evening restored. Without the variable this file does
// nothing beyond one look at the environment. The probed copy of the program
// keeps its evening where the program does: the program names its data
// folder itself.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace {

class FirstPaintProbe final : public QObject {
public:
    FirstPaintProbe(QObject* parent, bool restore) : QObject(parent), waitForAnswer_(restore) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (waitForAnswer_) {
            // The question box: its 是 button, once it is shown.
            if (event->type() == QEvent::Show && window->isModal()) {
                for (QPushButton* b : window->findChildren<QPushButton*>()) {
                    if (b->text() != QStringLiteral(u"是")) continue;
                    // The answer restores the evening before its box's loop
                    // ends: the next paint shows it.
                    QTimer::singleShot(0, b, [this, b] {
                        b->click();
                        waitForAnswer_ = false;
                    });
                }
            }
            return false;
        }
        if (!seen_ && event->type() == QEvent::Paint && !window->isModal()) {
            seen_ = true;
            // The window's children paint in the same pass, after it: the
            // paint is done once the event loop is back.
            QTimer::singleShot(0, this, [] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::printf(
                    "first-paint-us %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool waitForAnswer_;
    bool seen_ = false;
};

void installFirstPaintProbe() {
    if (qEnvironmentVariableIsEmpty("SUANPAN_EXIT_AFTER_FIRST_PAINT")) return;
    QCoreApplication* app = QCoreApplication::instance();
    const bool restore = qgetenv("SUANPAN_EXIT_AFTER_FIRST_PAINT") == "restore";
    app->installEventFilter(new FirstPaintProbe(app, restore));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPaintProbe)
