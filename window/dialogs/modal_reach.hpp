// An open modal dialog stays within the user's reach: it keeps the keyboard
// and is not left minimised.
#pragma once

class QWidget;

namespace suanpan {

// For as long as `dialog` is shown modal:
// - a window that it blocks cannot keep the keyboard: when one becomes the
//   active window (a click on it does that under some window managers, and
//   with none), `dialog` is raised and made the active window again, so
//   that what the user types goes to it;
// - it does not stay minimised: some window managers offer to minimise a
//   dialog even without a minimise box (openbox does), and minimise its
//   owner with it. It comes back at once, and its owner with it.
void keepWithinReach(QWidget& dialog);

}  // namespace suanpan
