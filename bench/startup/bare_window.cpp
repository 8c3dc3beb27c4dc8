// The yardstick for the program's start-up: a Qt Widgets program that shows
// one empty window with the program's client size, and nothing else. Linked
// with the same first-paint hook as the program.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(773, 478);
    window.show();
    return QApplication::exec();
}
