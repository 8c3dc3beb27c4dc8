// Start and end of the program inside one process: the window opened and
// closed by Escape, and the failure box when the window cannot be built.
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "main_window.hpp"
#include "program.hpp"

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
    QTimer::singleShot(100, [&] {
        shown = qobject_cast<MainWindow*>(QApplication::activeWindow());
        if (!shown) return;
        title = shown->windowTitle();
        focusInTable = QApplication::focusWidget() == reinterpret_cast<QWidget*>(shown->tallyList());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QTimer::singleShot(5000, [] { QApplication::exit(1); });  // never reached when Escape works
    const int code = runMainWindow([] { return std::make_unique<MainWindow>(); });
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
    QTimer::singleShot(100, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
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

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
