#include "dialog_units.hpp"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <limits>

namespace suanpan {

int mulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const std::int64_t product = std::int64_t(number) * numerator;
    std::int64_t half = denominator / 2;
    if ((product < 0) != (denominator < 0)) half = -half;
    const std::int64_t quotient = (product + half) / denominator;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return int(quotient);
}

int averageLetterWidth(int widthOf52Letters) { return (widthOf52Letters / 26 + 1) / 2; }

DialogBaseUnits dialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {averageLetterWidth(letters), metrics.ascent() + metrics.descent()};
}

QSize toPixels(DialogBaseUnits units, QSize size) {
    return {mulDiv(size.width(), units.horizontal, 4), mulDiv(size.height(), units.vertical, 8)};
}

QRect toPixels(DialogBaseUnits units, QRect rect) {
    return {QPoint(mulDiv(rect.x(), units.horizontal, 4), mulDiv(rect.y(), units.vertical, 8)),
            toPixels(units, rect.size())};
}

namespace {

// The margins of the frame around a window, as the platform tells them now.
// The widget keeps a copy of them that it renews only when the window moves
// or is resized, and a window manager can change the frame without either.
QMargins frameMarginsNow(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

// Keeps its dialog centred by the dialog's outer frame. The frame becomes
// known with a move or resize of the window, or at the latest when the
// framed window is exposed. While a window manager takes the dialog in, it
// may pass it through sizes and frames that are not its last (a busy manager
// can even apply the window's size from before it was laid out), so each new
// frame size centres the dialog again. A move by the user keeps the size:
// the dialog stays where the user put it.
class FrameWatcher final : public QObject {
public:
    FrameWatcher(QWidget& dialog, const QScreen* screen)
        : QObject(&dialog), dialog_(dialog), screen_(screen) {
        dialog.installEventFilter(this);
        // An X window manager may also frame a window anew without moving
        // it, and tell only through a property of the window, which comes
        // to the program as no event: a look now and then while the dialog
        // shows finds that frame too.
        look_.setInterval(50);
        connect(&look_, &QTimer::timeout, this, &FrameWatcher::centreIfNewFrame);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                if (watched == &dialog_) {
                    if (dialog_.windowHandle() != nullptr)
                        dialog_.windowHandle()->installEventFilter(this);
                    look_.start();
                }
                break;
            case QEvent::Hide:
                if (watched == &dialog_) look_.stop();
                return false;
            case QEvent::Expose:
            case QEvent::Move:
            case QEvent::Resize: break;
            default: return false;
        }
        centreIfNewFrame();
        return false;
    }

private:
    void centreIfNewFrame() {
        const QMargins margins = frameMarginsNow(dialog_);
        if (!dialog_.isVisible() || !isFrame(margins)) return;
        const QSize outer = dialog_.size().grownBy(margins);
        if (outer == centredFor_) return;
        centredFor_ = outer;
        centreInWorkArea(dialog_, screen_);
    }

    // A frame around the dialog, and not the margins Qt reads while the
    // window manager is still putting it there: those can even be negative.
    static bool isFrame(QMargins margins) {
        return !margins.isNull() && margins.left() + margins.right() >= 0 &&
               margins.top() + margins.bottom() >= 0;
    }

    QWidget& dialog_;
    const QScreen* screen_;
    QSize centredFor_;  // the frame size the dialog was last centred for
    QTimer look_;
};

}  // namespace

void centreAgainWhenFramed(QWidget& dialog, const QScreen* screen) {
    new FrameWatcher(dialog, screen);
}

void centreInWorkArea(QWidget& dialog, const QScreen* screen) {
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect work = screen->availableGeometry();
    const QMargins margins = frameMarginsNow(dialog);
    const QSize outer = dialog.size().grownBy(margins);
    // Centre with the work area's exclusive right and bottom edges.
    int x = (2 * work.left() + work.width() - outer.width()) / 2;
    int y = (2 * work.top() + work.height() - outer.height()) / 2;
    if (x < work.left()) x = work.left();
    if (y < work.top()) y = work.top();
    // Placed by its client area, as the widget would place the frame by the
    // margins it last saw.
    dialog.setGeometry(QRect(QPoint(x + margins.left(), y + margins.top()), dialog.size()));
}

}  // namespace suanpan
