// Start and end of the program inside one process: the window opened and
// closed by Escape, and the failure box when the window cannot be built.
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "main_window.hpp"
#include "modal_driver.hpp"
#include "program.hpp"
#include "table/tally_list.hpp"

using namespace suanpan;

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void escapeEndsTheEventLoopWithZero();
    void windowThatCannotBeBuiltGivesMinusOne();
    void qtsOwnMenusAreChinese();
};

namespace {

// The texts of a menu's items, without & markers and separators.
QStringList itemTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* item : menu.actions()) {
        if (!item->isSeparator()) texts << item->text().remove(u'&');
    }
    return texts;
}

// Whether a text has a character of the CJK Unified Ideographs block.
bool hasHan(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

}  // namespace

void ProgramTest::escapeEndsTheEventLoopWithZero() {
    MainWindow* shown = nullptr;
    QString title;
    bool focusInTable = false;
    bool timedOut = false;
    // Waits for the window to become active, then presses Escape in it.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, [&] {
        shown = qobject_cast<MainWindow*>(QApplication::activeWindow());
        if (!shown || !QApplication::focusWidget()) return;
        poll.stop();
        title = shown->windowTitle();
        focusInTable = QApplication::focusWidget() == static_cast<QWidget*>(shown->tallyList());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    poll.start();
    QTimer::singleShot(20000, [&] {
        timedOut = true;
        QApplication::exit(1);
    });
    const int code = runMainWindow([] { return std::make_unique<MainWindow>(); });
    QVERIFY(!timedOut);
    QCOMPARE(code, 0);
    QVERIFY(shown);
    QVERIFY(focusInTable);
    QVERIFY2(title.contains(QRegularExpression(QStringLiteral(u"^\\d+年\\d+月\\d+日"))),
             qPrintable(title));
}

void ProgramTest::windowThatCannotBeBuiltGivesMinusOne() {
    QString boxTitle, boxText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    const testing::ModalAnswer answer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return;
        boxTitle = box->windowTitle();
        boxText = box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        box->accept();
    });
    const int code = runMainWindow([] { return std::unique_ptr<MainWindow>(); });
    QCOMPARE(code, -1);
    QCOMPARE(boxTitle, QString::fromUtf16(u"错误"));
    QCOMPARE(boxText, QString::fromUtf16(u"运行时出错!\n\n错误信息：载入启动窗口失败\n"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
}

// The context menus that Qt builds itself, of an edit box and of a scroll
// bar, speak Chinese whatever the locale the tests run in.
void ProgramTest::qtsOwnMenusAreChinese() {
    installChineseQtTexts();

    QLineEdit edit(QStringLiteral("6"));
    const std::unique_ptr<QMenu> editMenu(edit.createStandardContextMenu());
    const QStringList editItems = itemTexts(*editMenu);
    QVERIFY(editItems.size() >= 7);  // undo, redo, cut, copy, paste, delete, select all
    for (const QString& text : editItems) QVERIFY2(hasHan(text), qPrintable(text));

    QScrollBar bar(Qt::Vertical);
    bar.resize(20, 200);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QStringList barItems;
    testing::whenPopupOpens([&barItems](QMenu* menu) {
        barItems = itemTexts(*menu);
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 100),
                            bar.mapToGlobal(QPoint(10, 100)));
    QCoreApplication::sendEvent(&bar, &event);
    QVERIFY(barItems.size() >= 7);  // scroll here, top, bottom, page and step up and down
    for (const QString& text : barItems) QVERIFY2(hasHan(text), qPrintable(text));
}

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
