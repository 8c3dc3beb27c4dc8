#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QString>

#include "message_icon.hpp"

namespace suanpan {

namespace {

// The Fusion style's own picture for the icon, as kept when the program
// was built; a null image if there is none.
QImage fusionPicture(QStyle::StandardPixmap which) {
    for (const MessageIconFile& icon : kMessageIconFiles) {
        if (icon.which != which) continue;
        // Read as PNG by name: no image plugin is loaded to guess the type.
        QImageReader reader(QStringLiteral(":/message_icons/") + QLatin1String(icon.name), "png");
        reader.setAutoDetectImageFormat(false);
        return reader.read();
    }
    return {};
}

}  // namespace

QPixmap messageIconPicture(const QStyle& style, QStyle::StandardPixmap which, int side) {
    // When the desktop names no icon theme, Qt looks for the icon in
    // hicolor, the theme every theme falls back to. hicolor holds programs'
    // icons and no dialog ones: the Fusion style finds nothing under any of
    // the names it tries and ends with the picture it draws itself. Looking
    // costs several milliseconds: reading hicolor's index of hundreds of
    // folders, and where its icon-theme.cache is older than the folders (a
    // package installed after the cache was made), a look into each folder
    // for each name. The picture is taken at once here.
    if (QIcon::themeName() == QIcon::fallbackThemeName() &&
        style.name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
        const QImage picture = fusionPicture(which);
        if (!picture.isNull()) return QIcon(QPixmap::fromImage(picture)).pixmap(side, side);
    }
    return style.standardIcon(which).pixmap(side, side);
}

}  // namespace suanpan
