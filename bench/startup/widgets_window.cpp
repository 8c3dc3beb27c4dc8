// A fourth yardstick: the program's window as plain Qt widgets, with none of
// the program's own code: the same widgets in the same places, with the same
// fonts, texts and icon (read as the program reads it), an empty table with
// its six headings, and nothing behind them (no evening, no undo, no file).
// What the program takes beyond this window is what it adds itself; what
// this window takes beyond the one-line window is what Qt takes to show the
// window the program must show. Linked with the same first-paint hook as the
// program.
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <array>

#include "fonts.hpp"
#include "main_window.hpp"

namespace {

using suanpan::songFont;

template <typename W>
W* placed(QWidget* parent, QRect place, const QFont* font = nullptr) {
    auto* w = new W(parent);
    if (font != nullptr) w->setFont(*font);
    w->setGeometry(place);
    return w;
}

// The counters along the bottom: eleven sunken parts with fixed right edges.
class Counters final : public QStatusBar {
public:
    explicit Counters(QWidget* parent) : QStatusBar(parent) {
        setSizeGripEnabled(false);
        setFont(songFont(19));
        const char16_t* const texts[11] = {u" 总数",     u"0", u"手 甲方胡", u"0",
                                           u"手 乙方胡", u"0", u"手 丙方胡", u"0",
                                           u"手 丁方胡", u"0", u"手"};
        for (int i = 0; i < 11; ++i) {
            parts_[std::size_t(i)] = new QLabel(QString::fromUtf16(texts[i]), this);
            parts_[std::size_t(i)]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            parts_[std::size_t(i)]->setIndent(1);
        }
    }
    QSize sizeHint() const override { return {690, fontMetrics().height() + 8}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QStatusBar::resizeEvent(event);
        const int edges[11] = {65, 110, 200, 245, 335, 380, 470, 515, 605, 650, width()};
        int left = 0;
        for (int i = 0; i < 11; ++i) {
            parts_[std::size_t(i)]->setGeometry(left, 2, edges[i] - left - 2, height() - 4);
            left = edges[i];
        }
    }

private:
    std::array<QLabel*, 11> parts_{};
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral(u"桌边算盘"));
    window.setWindowIcon(suanpan::programIcon());
    window.setFixedSize(773, 478);
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);

    const QFont song16 = songFont(16), song19 = songFont(19), song21 = songFont(21);
    auto* group = placed<QGroupBox>(client, {19, 17, 735, 80}, &song16);
    group->setTitle(QStringLiteral(u"基本信息设置"));
    placed<QRadioButton>(group, {40, 26, 80, 16}, &song16)->setText(QStringLiteral(u"两人玩"));
    placed<QRadioButton>(group, {136, 26, 80, 16}, &song16)->setText(QStringLiteral(u"三人玩"));
    auto* four = placed<QRadioButton>(group, {40, 50, 80, 16}, &song16);
    four->setText(QStringLiteral(u"四人玩"));
    four->setChecked(true);
    auto* recount = placed<QPushButton>(group, {136, 48, 80, 20});
    recount->setFont(QApplication::font(recount));  // the system's GUI font, as the program's
    recount->setText(QStringLiteral(u"重新计数"));
    const struct {
        int x, labelWidth;
        const char16_t *caption, *value;
    } settings[] = {
        {253, 69, u"起胡数", u"6"}, {396, 55, u"胡,多", u"3"}, {531, 57, u"胡单价", u"0.5"}};
    const int edits[] = {322, 456, 592};
    for (int i = 0; i < 3; ++i) {
        auto* caption =
            placed<QLabel>(group, {settings[i].x, 34, settings[i].labelWidth, 24}, &song21);
        caption->setText(QString::fromUtf16(settings[i].caption));
        caption->setAlignment(Qt::AlignCenter);
        auto* edit = placed<QLineEdit>(group, {edits[i], 34, 68, 24}, &song21);
        edit->setAlignment((i < 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        edit->setText(QString::fromUtf16(settings[i].value));
        edit->resize(68, std::max(24, QFontMetrics(song21).height() + 4));
    }

    auto* summary = placed<QLabel>(client, {344, 105, 410, 32}, &song19);
    summary->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    const char16_t* const seats[4] = {u"甲方胡牌", u"乙方胡牌", u"丙方胡牌", u"丁方胡牌"};
    for (int i = 0; i < 4; ++i) {
        placed<QPushButton>(client, {19 + 80 * i, 105, 80, 32})
            ->setText(QString::fromUtf16(seats[i]));
    }

    auto* model = new QStandardItemModel(0, 6, &window);
    model->setHorizontalHeaderLabels({QStringLiteral(u"序号"), QStringLiteral(u"甲方"),
                                      QStringLiteral(u"乙方"), QStringLiteral(u"丙方"),
                                      QStringLiteral(u"丁方"), QStringLiteral(u"备注")});
    auto* table = placed<QTableView>(client, {19, 145, 735, 288}, &song19);
    table->setModel(model);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int widths[6] = {60, 70, 70, 70, 70, 370};
    for (int c = 0; c < 6; ++c) table->horizontalHeader()->resizeSection(c, widths[c]);

    window.setStatusBar(new Counters(&window));
    window.show();
    return QApplication::exec();
}
