// The 账本 window: the way in, who pays whom after known hands, names and
// 已付 ticks, the chart, the evenings kept, their 合计 and export.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "book/book_window.hpp"
#include "book/evening_view.hpp"
#include "book/history_tab.hpp"
#include "book/settle_tab.hpp"
#include "book/trend_chart.hpp"
#include "main_window.hpp"
#include "modal_driver.hpp"
#include "started_window.hpp"
#include "table/table_ops.hpp"
#include "table/tally_list.hpp"
#include "text/gbk.hpp"
#include "typing.hpp"

using namespace suanpan;
using testing::ModalAnswer;
using testing::StartedWindow;
using testing::typeText;
using testing::whenPopupOpens;
using testing::winHand;

namespace {

// The transfers listed: "payer→payee amount", and a trailing "✓" when ticked.
QStringList transfers(const BookWindow& book) {
    QStringList lines;
    const QTableWidget* t = book.settleTab()->transfers();
    for (int r = 0; r < t->rowCount(); ++r) {
        lines << t->item(r, 0)->text() + u"→"_qs + t->item(r, 1)->text() + u' ' +
                     t->item(r, 2)->text() +
                     (t->item(r, 3)->checkState() == Qt::Checked ? u"✓"_qs : QString());
    }
    return lines;
}

QString labelText(const QWidget& parent, const char* name) {
    const auto* label = parent.findChild<QLabel*>(QString::fromLatin1(name));
    return label && label->isVisibleTo(&parent) ? label->text() : QString();
}

// Answers a file dialog by typing the whole path into its name box, then
// Enter; notes in `offered` the name that the dialog offered.
ModalAnswer answerFileDialog(const QString& path, QString& offered) {
    return ModalAnswer([path, &offered](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) return;
        offered = name->text();
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

}  // namespace

class BookWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openedByTheMenuItemAndByCtrlB();
    void transfersAfterKnownHands();
    void namesAndTicks();
    void resetRowAndDifferenceAndNoFiniteBalance();
    void chartFollowsTheEvening();
    void eveningsKeptTotalledAndExported();

private:
    BookWindow& openBook();
    // A file in the data folder of the window's own.
    QString path(const QString& name) const { return QDir(window_.folder()).filePath(name); }

    StartedWindow window_;
};

void BookWindowTest::initTestCase() {
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    // The file dialogs are Qt's own, with a name box to type into.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void BookWindowTest::init() { QVERIFY(window_.start()); }

void BookWindowTest::cleanup() { window_.reset(); }

BookWindow& BookWindowTest::openBook() {
    window_->onOpenBook();
    QCoreApplication::processEvents();
    return *window_->bookWindow();
}

void BookWindowTest::openedByTheMenuItemAndByCtrlB() {
    // By the pop-up menu's item...
    TallyList& list = *window_->tallyList();
    whenPopupOpens([](QMenu* menu) {
        menu->setActiveAction(menu->findChild<QAction*>("bookItem"));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mousePress(list.viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QCoreApplication::processEvents();
    BookWindow* book = window_->bookWindow();
    QVERIFY(book != nullptr);
    QVERIFY(book->isVisible());
    QCOMPARE(book->windowTitle(), u"账本"_qs);
    QVERIFY(!book->isModal());
    QStringList tabs;
    for (int i = 0; i < book->tabs()->count(); ++i) tabs << book->tabs()->tabText(i);
    QCOMPARE(tabs, (QStringList{u"结算"_qs, u"走势图"_qs, u"历次记录"_qs}));
    // ...closed with Escape, and opened again by Ctrl+B in the main window,
    // the same window.
    QTest::keyClick(book, Qt::Key_Escape);
    QVERIFY(!book->isVisible());
    QApplication::setActiveWindow(window_.get());
    focusTable(list);
    QTest::keyClick(&list, Qt::Key_B, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(book->isVisible());
    QCOMPARE(window_->bookWindow(), book);
    // The main window goes on taking its commands while it is open.
    winHand(*window_, 1, u"6"_qs);
    QCOMPARE(countRows(list), 1);
}

void BookWindowTest::transfersAfterKnownHands() {
    BookWindow& book = openBook();
    QCOMPARE(transfers(book), QStringList());
    QVERIFY(labelText(*book.settleTab(), "settleNote").contains(u"还没有"_qs));
    // Four players, defaults: 甲方 with 9 hu gets 1 from each.
    winHand(*window_, 1, u"9"_qs);
    QCOMPARE(transfers(book),
             (QStringList{u"乙方→甲方 1"_qs, u"丙方→甲方 1"_qs, u"丁方→甲方 1"_qs}));
    // 乙方 with 12 hu gets 1.5 from each: 1.5, 3.5, -2.5, -2.5.
    winHand(*window_, 2, u"12"_qs);
    QCOMPARE(labelText(*book.settleTab(), "seatBalance2"), u"3.5"_qs);
    QCOMPARE(transfers(book),
             (QStringList{u"丙方→乙方 2.5"_qs, u"丁方→甲方 1.5"_qs, u"丁方→乙方 1"_qs}));
    QCOMPARE(book.settleTab()->planText(),
             u"丙方付给乙方 2.5元\n丁方付给甲方 1.5元\n丁方付给乙方 1元"_qs);
    // Live: an undo shows at once, and so does a delete.
    window_->onUndo();
    QCoreApplication::processEvents();
    QCOMPARE(transfers(book).size(), 3);
    QCOMPARE(transfers(book).first(), u"乙方→甲方 1"_qs);
    setCurrentRow(*window_->tallyList(), 0);
    window_->onDeleteCurrent();
    QCoreApplication::processEvents();
    QCOMPARE(transfers(book), QStringList());
    // Two players: two seats, one transfer.
    QTest::mouseClick(window_->twoPlayersRadio(), Qt::LeftButton, {}, QPoint(6, 8));
    winHand(*window_, 2, u"9"_qs);
    QCOMPARE(labelText(*book.settleTab(), "seatBalance3"), QString());
    QCOMPARE(transfers(book), (QStringList{u"甲方→乙方 1"_qs}));
    // 复制 puts the plan on the clipboard.
    QTest::mouseClick(book.settleTab()->findChild<QPushButton*>("copyPlan"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"甲方付给乙方 1元"_qs);
}

void BookWindowTest::namesAndTicks() {
    BookWindow& book = openBook();
    winHand(*window_, 1, u"9"_qs);
    QLineEdit* name = book.settleTab()->nameEdit(2);
    name->setFocus();
    typeText(name, u"老王"_qs);
    QCoreApplication::processEvents();  // the window shows it once the typing is done
    QCOMPARE(window_->evening().name(2), u"老王"_qs);
    QCOMPARE(transfers(book).first(), u"乙方（老王）→甲方 1"_qs);
    // The main window's texts do not change.
    QCOMPARE(window_->tallyList()->model()->headerData(2, Qt::Horizontal).toString(), u"乙方"_qs);
    // Up to 8 GBK bytes, and only what GBK holds.
    typeText(name, u"阿"_qs);
    // A character outside the basic plane comes as one text of two units.
    QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, u"😀"_qs);
    QApplication::sendEvent(name, &emoji);
    typeText(name, u"大二"_qs);
    QCOMPARE(name->text(), u"老王阿大"_qs);
    typeText(name, u"x"_qs);
    QCOMPARE(name->text(), u"老王阿大"_qs);
    // A tick, kept with the evening.
    QTableWidgetItem* tick = book.settleTab()->transfers()->item(1, 3);
    tick->setCheckState(Qt::Checked);
    QCoreApplication::processEvents();
    QVERIFY(window_->evening().paid().count({3, 1, 100}));
    QCOMPARE(transfers(book)[1], u"丙方→甲方 1✓"_qs);

    // Both survive a restart.
    QVERIFY(window_.restart());
    BookWindow& again = openBook();
    QCOMPARE(window_->evening().name(2), u"老王阿大"_qs);
    QCOMPARE(transfers(again),
             (QStringList{u"乙方（老王阿大）→甲方 1"_qs, u"丙方→甲方 1✓"_qs, u"丁方→甲方 1"_qs}));
    QCOMPARE(again.settleTab()->nameEdit(2)->text(), u"老王阿大"_qs);
}

void BookWindowTest::resetRowAndDifferenceAndNoFiniteBalance() {
    BookWindow& book = openBook();
    winHand(*window_, 1, u"9"_qs);
    {
        const ModalAnswer ok([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        QTest::mouseClick(window_->recountButton(), Qt::LeftButton);
    }
    winHand(*window_, 3, u"9"_qs);
    QCOMPARE(transfers(book),
             (QStringList{u"甲方→丙方 1"_qs, u"乙方→丙方 1"_qs, u"丁方→丙方 1"_qs}));
    QVERIFY(labelText(*book.settleTab(), "settleNote").contains(u"第2行重新计数"_qs));

    // Balances that do not add up: the difference on a line of its own.
    TallyList& list = *window_->tallyList();
    const int row = appendEmptyRow(list);
    const char* cells[] = {"4", "0.5", "-0.2", "-0.2", "-0.2"};
    for (int c = 0; c < 5; ++c) writeCell(list, row, c, cells[c]);
    QCoreApplication::processEvents();
    QCOMPARE(labelText(*book.settleTab(), "difference"), u"差额 -0.1元"_qs);
    // The difference stays with a debtor (乙方, the lowest of three alike),
    // who pays that much less; no transfer carries it.
    QCOMPARE(transfers(book),
             (QStringList{u"乙方→甲方 0.1"_qs, u"丙方→甲方 0.2"_qs, u"丁方→甲方 0.2"_qs}));

    // A balance that is no finite number gives no plan, and says whose.
    window_->unitPriceEdit()->setText(u"1e400"_qs);
    winHand(*window_, 2, u"6"_qs);
    QCOMPARE(transfers(book), QStringList());
    QCOMPARE(labelText(*book.settleTab(), "settleNote"),
             u"第2行重新计数：只结算其后的各手。\n甲方的余额“-1.#INF”是无穷大，无法结算。"_qs);
}

void BookWindowTest::chartFollowsTheEvening() {
    BookWindow& book = openBook();
    book.tabs()->setCurrentIndex(1);
    // Two players, then four: the seats that come into play join the
    // legend in seat order as their first row is added.
    const auto legend = [&book] {
        QStringList labels;
        for (const TrendSeat& s : book.chart()->data().seats) labels << s.label;
        return labels;
    };
    window_->evening().setMode(tally::PlayerMode::TwoPlayers);
    winHand(*window_, 1, u"9"_qs);
    QCoreApplication::processEvents();
    QCOMPARE(legend(), (QStringList{u"甲方"_qs, u"乙方"_qs}));
    window_->evening().setMode(tally::PlayerMode::FourPlayers);
    for (int seat : {2, 3}) winHand(*window_, seat, u"9"_qs);
    QCoreApplication::processEvents();
    QCOMPARE(int(book.chart()->data().rows.size()), 3);
    QCOMPARE(legend(), (QStringList{u"甲方"_qs, u"乙方"_qs, u"丙方"_qs, u"丁方"_qs}));
    QCOMPARE(book.chart()->data(), trendDataOf(window_->evening()));
    window_->evening().setName(1, u"老王"_qs);
    winHand(*window_, 4, u"9"_qs);
    QCoreApplication::processEvents();
    const TrendData& data = book.chart()->data();
    QCOMPARE(int(data.rows.size()), 4);
    QCOMPARE(data.seats.front().label, u"甲方（老王）"_qs);
    QCOMPARE(*data.rows.back().balances[3], 1.0);  // -1, -2, then +3
    QCOMPARE(book.chart()->rowTip(3), u"序号：4\n备注：丁方胡09胡,每人出:1元,共收:3元"_qs);
    window_->onUndo();
    QCoreApplication::processEvents();
    QCOMPARE(int(book.chart()->data().rows.size()), 3);
    // 保存图片… writes the chart as a PNG where the dialog is told.
    const QString path = this->path(QStringLiteral("chart.png"));
    QString offered;
    const ModalAnswer answer = answerFileDialog(path, offered);
    QTest::mouseClick(book.findChild<QPushButton*>("saveChart"), Qt::LeftButton);
    QVERIFY2(offered.startsWith(u"桌边算盘 走势图 "_qs), qPrintable(offered));
    QImage saved(path);
    QCOMPARE(saved.size(), book.chart()->size());
}

void BookWindowTest::eveningsKeptTotalledAndExported() {
    // A first evening, named, then finished by 否 at the next start.
    winHand(*window_, 1, u"9"_qs);
    winHand(*window_, 2, u"12"_qs);
    window_->evening().setName(1, u"老王"_qs);
    window_->evening().setName(2, u"李,\""_qs);  // a name that the CSV must quote
    QVERIFY(window_.restart(QStringLiteral(u"否")));
    window_->evening().setName(1, u"老王"_qs);
    winHand(*window_, 1, u"12"_qs);

    BookWindow& book = openBook();
    book.tabs()->setCurrentIndex(2);
    QCoreApplication::processEvents();
    QTableWidget* evenings = book.historyTab()->table();
    QCOMPARE(evenings->rowCount(), 2);
    QCOMPARE(evenings->item(0, 1)->text(), u"进行中"_qs);
    QVERIFY(evenings->item(1, 1)->text() != u"进行中"_qs);
    QCOMPARE(evenings->item(0, 3)->text(), u"1"_qs);
    QCOMPARE(evenings->item(1, 3)->text(), u"2"_qs);
    QCOMPARE(evenings->item(1, 4)->text(), u"老王：1.5"_qs);

    // Picking the finished one shows its 结算; its names can still change.
    evenings->selectRow(1);
    QCoreApplication::processEvents();
    QVERIFY(!book.showsCurrent());
    QVERIFY(labelText(*book.settleTab(), "settleTitle").contains(u"已结束"_qs));
    QCOMPARE(transfers(book).first(), u"丙方→乙方（李,\"） 2.5"_qs);
    typeText(book.settleTab()->nameEdit(3), u"阿三"_qs);
    QCoreApplication::processEvents();
    QCOMPARE(transfers(book).first(), u"丙方（阿三）→乙方（李,\"） 2.5"_qs);
    // A tick on it, kept after the next evening's entries, is read back
    // with it when it is picked again.
    book.settleTab()->transfers()->item(0, 3)->setCheckState(Qt::Checked);
    evenings->selectRow(0);
    QCoreApplication::processEvents();
    evenings->selectRow(1);
    QCoreApplication::processEvents();
    QVERIFY(!book.showsCurrent());
    QCOMPARE(book.settleTab()->transfers()->item(0, 3)->checkState(), Qt::Checked);

    // Both picked: the 合计 by name where every evening names the seat.
    evenings->selectAll();
    QCoreApplication::processEvents();
    // 甲方 is 老王 in both: 1.5 + 4.5; 乙方 has no name in the second.
    QCOMPARE(book.historyTab()->total()->text(),
             u"合计（2场）：老王 6，乙方 2，丙方 -4，丁方 -4"_qs);
    QVERIFY(!book.historyTab()->exportButton()->isEnabled());

    // The finished one exported, read back.
    evenings->clearSelection();
    evenings->selectRow(1);
    const QString path = this->path(QStringLiteral("export.csv"));
    QString offered;
    const ModalAnswer answer = answerFileDialog(path, offered);
    QTest::mouseClick(book.historyTab()->exportButton(), Qt::LeftButton);
    QVERIFY2(offered.startsWith(u"桌边算盘 "_qs) && offered.endsWith(u".csv"_qs),
             qPrintable(offered));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));  // UTF-8, marked so
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_qs);
    QCOMPARE(lines.size(), 4);  // the header, two rows, and the end of the last line
    QCOMPARE(lines[0], u"序号,甲方（老王）,\"乙方（李,\"\"）\",丙方（阿三）,丁方,备注,时间"_qs);
    QVERIFY2(lines[1].startsWith(u"1,3,-1,-1,-1,\"甲方胡09胡,每人出:1元,共收:3元\","_qs),
             qPrintable(lines[1]));
    QVERIFY(QDateTime::fromString(lines[2].section(u',', -1), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                .isValid());
}

QTEST_MAIN(BookWindowTest)
#include "book_window_test.moc"
