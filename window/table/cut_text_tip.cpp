/*
 * Shows a control's text whole in a tooltip only when it is wider than the room it has, and hides
 * any tooltip otherwise.
 */
#include "cut_text_tip.hpp"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QRect>
#include <QString>
#include <QToolTip>
#include <QWidget>

namespace suanpan {

void showCutTextTip(QWidget& widget, const QHelpEvent& event, const QString& text, int room,
                    const QRect& area) {
    // An empty text never shows a tip.
    if (!text.isEmpty() && widget.fontMetrics().horizontalAdvance(text) > room) {
        QToolTip::showText(event.globalPos(), text, &widget, area);
    } else {
        QToolTip::hideText();
    }
}

}  // namespace suanpan
