// A second yardstick: the bare window with one line of text in it, a label
// in the application's font. Any window that shows text pays what this one
// pays beyond the bare window: fontconfig reading the system's font
// configuration, the font database, one font loaded, text shaped and drawn.
//
// Built with SUANPAN_FIXED_FACES (fonts_window), a third: the same window
// with the program's fixed faces added, each with a line of text: the Song
// face at the three pixel sizes the main window uses (16 for the settings
// group, 21 for the settings boxes, 19 for the table, the account line and
// the counters). The system's GUI font, which the push buttons keep, is
// the one line's own.
//
// Linked with the same first-paint hook as the program.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#ifdef SUANPAN_FIXED_FACES
#include "fonts.hpp"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(773, 478);
    auto* label = new QLabel(QStringLiteral(u"基本信息设置"), &window);
    label->move(19, 17);
#ifdef SUANPAN_FIXED_FACES
    const struct {
        int pixels;
        const char16_t* text;
    } lines[] = {
        {16, u"两人玩 三人玩 四人玩"}, {21, u"起胡数 胡,多 胡单价"}, {19, u"序号 甲方 备注"}};
    int y = 60;
    for (const auto& line : lines) {
        auto* song = new QLabel(&window);
        song->setFont(suanpan::songFont(line.pixels));
        song->setText(QString::fromUtf16(line.text));
        song->move(19, y);
        y += 40;
    }
#endif
    window.show();
    return QApplication::exec();
}
