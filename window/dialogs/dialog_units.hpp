// Where a dialog sits and how big its parts are. Dialog units measure places
// and sizes in quarters of the dialog font's average letter width and eighths
// of its height, so that a dialog grows and shrinks with its font.
#pragma once

#include <QRect>
#include <QSize>

class QFont;
class QScreen;
class QWidget;

namespace suanpan {

// Pixels per four horizontal and per eight vertical dialog units.
struct DialogBaseUnits {
    int horizontal = 0;
    int vertical = 0;
};

// number × numerator ÷ denominator in 64 bits, rounded half away from zero;
// -1 for a zero denominator.
int mulDiv(int number, int numerator, int denominator);

// The average letter width from the width of the 52 letters A–Z and a–z set
// in one line: half of (width ÷ 26 + 1), both divisions truncating.
int averageLetterWidth(int widthOf52Letters);

// The base units of a dialog set in `font`: its average letter width and
// its height (ascent plus descent).
DialogBaseUnits dialogBaseUnits(const QFont& font);

// Dialog units to pixels, each coordinate and size rounded on its own.
QSize toPixels(DialogBaseUnits units, QSize size);
QRect toPixels(DialogBaseUnits units, QRect rect);

// Moves the window `dialog` so that its outer frame is centred in the work
// area of `screen` (the primary screen when null); a window larger than the
// work area keeps its top-left corner inside it.
void centreInWorkArea(QWidget& dialog, const QScreen* screen);

// A window manager puts its frame around a dialog only after the dialog is
// shown, so that a dialog centred when shown is centred by its client area.
// This centres `dialog` once more (centreInWorkArea) as soon as it has a
// frame, and again whenever that frame takes another size.
void centreAgainWhenFramed(QWidget& dialog, const QScreen* screen);

}  // namespace suanpan
