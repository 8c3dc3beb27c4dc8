// Run while the program is built: writes the pictures that the Fusion style
// draws itself for the four message box icons, as PNG files in the folder
// given, for the program to show without asking the icon theme first.
//   render_message_icons FOLDER      (with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImageWriter>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <cstdio>
#include <memory>

#include "message_icon.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: render_message_icons FOLDER\n", stderr);
        return 2;
    }
    // No icon theme is looked into: the style falls back to its own pictures.
    QIcon::setThemeSearchPaths({});
    QIcon::setFallbackSearchPaths({});
    const std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
    if (!style) {
        std::fputs("render_message_icons: no Fusion style\n", stderr);
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const suanpan::MessageIconFile& icon : suanpan::kMessageIconFiles) {
        const QString path = folder.filePath(QString::fromLatin1(icon.name));
        QImageWriter writer(path, "png");
        if (!writer.write(style->standardPixmap(icon.which).toImage())) {
            std::fprintf(stderr, "render_message_icons: %s: %s\n", qPrintable(path),
                         qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}
