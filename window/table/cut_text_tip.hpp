// Texts cut short by a control's fixed width, shown whole in a tooltip.
#pragma once

class QHelpEvent;
class QRect;
class QString;
class QWidget;

namespace suanpan {

// Answers a tooltip request over `widget`: when `text`, set in the widget's
// font, is wider than `room` pixels, it shows in a tooltip whole for as long
// as the pointer stays within `area` (in the widget's coordinates); a text
// that fits hides any tooltip.
void showCutTextTip(QWidget& widget, const QHelpEvent& event, const QString& text, int room,
                    const QRect& area);

}  // namespace suanpan
