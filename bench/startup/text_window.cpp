// A second yardstick: the bare window with one line of text in it, a label
// in the application's font. Any window that shows text pays what this one
// pays beyond the bare window: fontconfig reading the system's font
// configuration, the font database, one font loaded, text shaped and drawn.
// Linked with the same first-paint hook as the program.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(773, 478);
    auto* label = new QLabel(QStringLiteral(u"基本信息设置"), &window);
    label->move(19, 17);
    window.show();
    return QApplication::exec();
}
