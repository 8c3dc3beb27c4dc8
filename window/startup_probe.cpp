// The start-up benchmark's hook. With SUANPAN_EXIT_AFTER_FIRST_PAINT set in
// the environment, the program prints the wall-clock time at which its first
// window finished its first paint, as "first-paint-us MICROSECONDS" (since
// the Unix epoch) on standard output, and ends with exit code 0. Without the
// variable this file does nothing beyond one look at the environment.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace {

class FirstPaintProbe final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            seen_ = true;
            // The window's children paint in the same pass, after it: the
            // paint is done once the event loop is back.
            QTimer::singleShot(0, this, [] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::printf("first-paint-us %lld\n", static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

void installFirstPaintProbe() {
    if (qEnvironmentVariableIsEmpty("SUANPAN_EXIT_AFTER_FIRST_PAINT")) return;
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaintProbe(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPaintProbe)
