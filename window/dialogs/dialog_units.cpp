#include "dialog_units.hpp"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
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

int averageLetterWidth(int widthOf52Letters) {
    return (widthOf52Letters / 26 + 1) / 2;
}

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

// Watches its dialog until the dialog's frame has a size of its own, then
// centres it by that frame and goes. The frame becomes known with a move or
// resize of the window, or at the latest when the framed window is exposed;
// no event to the dialog itself need follow.
class FrameWatcher final : public QObject {
public:
    FrameWatcher(QWidget& dialog, const QScreen* screen)
        : QObject(&dialog), dialog_(dialog), screen_(screen) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                if (watched == &dialog_ && dialog_.windowHandle() != nullptr)
                    dialog_.windowHandle()->installEventFilter(this);
                break;
            case QEvent::Expose:
            case QEvent::Move:
            case QEvent::Resize:
                break;
            default:
                return false;
        }
        if (dialog_.isVisible() && hasFrame()) {
            dialog_.removeEventFilter(this);
            if (dialog_.windowHandle() != nullptr) dialog_.windowHandle()->removeEventFilter(this);
            centreInWorkArea(dialog_, screen_);
            deleteLater();
        }
        return false;
    }

private:
    // A frame around the dialog, and not the margins Qt reads while the
    // window manager is still putting it there: those can even be negative.
    bool hasFrame() const {
        const QSize frame = dialog_.frameGeometry().size();
        const QSize client = dialog_.size();
        return frame != client && frame.width() >= client.width() &&
               frame.height() >= client.height();
    }

    QWidget& dialog_;
    const QScreen* screen_;
};

}  // namespace

void centreAgainWhenFramed(QWidget& dialog, const QScreen* screen) {
    new FrameWatcher(dialog, screen);
}

void centreInWorkArea(QWidget& dialog, const QScreen* screen) {
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect work = screen->availableGeometry();
    const QSize outer = dialog.frameGeometry().size();
    // Centre with the work area's exclusive right and bottom edges.
    int x = (2 * work.left() + work.width() - outer.width()) / 2;
    int y = (2 * work.top() + work.height() - outer.height()) / 2;
    if (x < work.left()) x = work.left();
    if (y < work.top()) y = work.top();
    dialog.move(x, y);
}

}  // namespace suanpan
