// The keyboard stays with an open modal dialog.
#pragma once

class QWidget;

namespace suanpan {

// While `dialog` is the open modal dialog, a window that it blocks cannot
// keep the keyboard: when one becomes the active window (a click on it does
// that under some window managers, and with none), `dialog` is made the
// active window again and raised, so that what the user types goes to it.
void keepKeyboardWhileModal(QWidget& dialog);

}  // namespace suanpan
