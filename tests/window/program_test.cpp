// Start and end of the program inside one process: the window opened and
// closed by Escape, and the failure box when the window cannot be built.
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "main_window.hpp"
#include "program.hpp"
#include "tally_list.hpp"

using namespace suanpan;

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void escapeEndsTheEventLoopWithZero();
    void windowThatCannotBeBuiltGivesMinusOne();
};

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
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll.stop();
        boxTitle = box->windowTitle();
        boxText = box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        box->accept();
    });
    poll.start();
    const int code = runMainWindow([] { return std::unique_ptr<MainWindow>(); });
    QCOMPARE(code, -1);
    QCOMPARE(boxTitle, QString::fromUtf16(u"错误"));
    QCOMPARE(boxText, QString::fromUtf16(u"运行时出错!\n\n错误信息：载入启动窗口失败\n"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
}

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
