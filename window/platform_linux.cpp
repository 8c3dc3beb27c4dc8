// What only a Linux desktop needs from the program: the name of its desktop
// entry, so that the desktop shows the entry's name and icon for the window
// (on Wayland the window's app id; on X11 the entry also matches the
// window's class, "suanpan"). The id comes from the build (SUANPAN_APP_ID).
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

namespace {

void nameDesktopEntry() { QGuiApplication::setDesktopFileName(QStringLiteral(SUANPAN_APP_ID)); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(nameDesktopEntry)
