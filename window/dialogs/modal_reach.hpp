// An open modal dialog stays within the user's reach: it keeps the keyboard
// and is not left minimised.
#pragma once

class QWidget;

namespace suanpan {

// While `dialog` is the open modal dialog, a window that it blocks cannot
// keep the keyboard: when one becomes the active window (a click on it does
// that under some window managers, and with none), `dialog` is made the
// active window again and raised, so that what the user types goes to it.
void keepKeyboardWhileModal(QWidget& dialog);

// Some window managers offer to minimise a dialog even without a minimise
// box (openbox does), and minimise its owner with it. While shown, `dialog`
// does not stay minimised: it comes back at once, and its owner with it.
void keepShownWhileModal(QWidget& dialog);

}  // namespace suanpan
