#include <QIcon>

#include "message_icon.hpp"

namespace suanpan {

// The system's own icon, at the size asked for.
QPixmap messageIconPicture(const QStyle& style, QStyle::StandardPixmap which, int side) {
    return style.standardIcon(which).pixmap(side, side);
}

}  // namespace suanpan
