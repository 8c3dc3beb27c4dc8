// The selected row as the table paints it: after every way of moving the
// selection (keys, clicks, commands, undo and redo) every cell of the
// selected row is lit and no cell of another row. Read from what the window
// has painted (its backing store), not from the selection model and not
// from a fresh paint of the whole table, which would hide a row left
// half-painted.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <functional>

#include "main_window.hpp"
#include "modal_driver.hpp"
#include "started_window.hpp"
#include "table/table_ops.hpp"
#include "table/tally_list.hpp"

using namespace suanpan;
using testing::ModalAnswer;
using testing::StartedWindow;
using testing::whenPopupOpens;
using testing::winHand;

using Step = std::function<void(MainWindow&)>;
Q_DECLARE_METATYPE(Step)

namespace {

QPoint rowPoint(const TallyList& list, int row) {
    return list.visualRect(list.model()->index(row, 2)).center();
}

// The window active again once a dialog has closed, as the window system
// makes it, so that its shortcuts take their keys. A change of the active
// window repaints all of it.
void activate(MainWindow& w) {
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void key(MainWindow& w, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
    focusTable(*w.tallyList());
    QTest::keyClick(w.tallyList(), k, mods);
    QCoreApplication::processEvents();  // a command the key chose runs from the queue
}

}  // namespace

class SelectionPaintTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void selectedRowIsLitWhole_data();
    void selectedRowIsLitWhole();

private:
    // For each row in view, the columns painted in the highlight colour.
    QList<QList<int>> litCells();

    StartedWindow window_;
};

void SelectionPaintTest::init() {
    QVERIFY(window_.start());
    for (int i = 0; i < 6; ++i) winHand(*window_, 1 + i % 4, QStringLiteral("9"));
    QCOMPARE(countRows(*window_->tallyList()), 6);
}

void SelectionPaintTest::cleanup() { window_.reset(); }

QList<QList<int>> SelectionPaintTest::litCells() {
    // Whatever the window has still to paint is painted, as it would be on
    // the screen; nothing asks for more.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    const QImage painted = window_->screen()
                               ->grabWindow(window_->winId())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
    const qreal scale = painted.devicePixelRatio();
    const TallyList& list = *window_->tallyList();
    const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
    QList<QList<int>> lit;
    for (int row = 0; row < countRows(list); ++row) {
        QList<int> columns;
        for (int column = 0; column < 6; ++column) {
            // A cell is lit when most of it is the highlight colour (its
            // text takes the rest), or the lighter shade of it that the
            // style gives the current cell while the table has the focus.
            const QRect cell = list.visualRect(list.model()->index(row, column));
            const QRect place(list.viewport()->mapTo(window_.get(), cell.topLeft()) * scale,
                              cell.size() * scale);
            int highlighted = 0;
            for (int y = place.top(); y <= place.bottom(); ++y) {
                for (int x = place.left(); x <= place.right(); ++x) {
                    const QColor c = painted.pixelColor(x, y);
                    highlighted += std::abs(c.red() - highlight.red()) +
                                       std::abs(c.green() - highlight.green()) +
                                       std::abs(c.blue() - highlight.blue()) <=
                                   24;
                }
            }
            if (highlighted * 2 > place.width() * place.height()) columns << column;
        }
        lit << columns;
    }
    return lit;
}

void SelectionPaintTest::selectedRowIsLitWhole_data() {
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("selected");
    const auto select = [](int row) {
        return [row](MainWindow& w) { setCurrentRow(*w.tallyList(), row); };
    };
    // Each case starts with row 2 selected and painted, then moves the
    // selection once.
    QTest::newRow("Down") << Step([](MainWindow& w) { key(w, Qt::Key_Down); }) << 3;
    QTest::newRow("Up") << Step([](MainWindow& w) { key(w, Qt::Key_Up); }) << 1;
    QTest::newRow("Ctrl+End") << Step([](MainWindow& w) {
        key(w, Qt::Key_End, Qt::ControlModifier);
    }) << 5;
    QTest::newRow("Page Up") << Step([](MainWindow& w) { key(w, Qt::Key_PageUp); }) << 0;
    QTest::newRow("a click on a row") << Step([](MainWindow& w) {
        TallyList& list = *w.tallyList();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(list, 4));
    }) << 4;
    QTest::newRow("Ctrl+click on the selected row") << Step([](MainWindow& w) {
        TallyList& list = *w.tallyList();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(list, 2));
    }) << -1;
    QTest::newRow("a right-press on a row, then Escape") << Step([](MainWindow& w) {
        TallyList& list = *w.tallyList();
        whenPopupOpens([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); });
        QTest::mousePress(list.viewport(), Qt::RightButton, {}, rowPoint(list, 0));
        QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, rowPoint(list, 0));
    }) << 0;
    QTest::newRow("a won hand") << Step([](MainWindow& w) { winHand(w, 2, QStringLiteral("6")); })
                                << 6;
    QTest::newRow("重新计数") << Step([](MainWindow& w) {
        const ModalAnswer ok([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        QTest::mouseClick(w.recountButton(), Qt::LeftButton);
    }) << 6;
    QTest::newRow("删除当前") << Step([](MainWindow& w) { w.onDeleteCurrent(); }) << 2;
    QTest::newRow("删除当前 then undo") << Step([](MainWindow& w) {
        w.onDeleteCurrent();
        setCurrentRow(*w.tallyList(), 4);
        w.onUndo();
    }) << 2;
    QTest::newRow("a won hand, undone by Ctrl+Z") << Step([](MainWindow& w) {
        winHand(w, 1, QStringLiteral("6"));
        activate(w);
        key(w, Qt::Key_Z, Qt::ControlModifier);
    }) << 2;
    QTest::newRow("a won hand, undone, redone by Ctrl+Y") << Step([](MainWindow& w) {
        winHand(w, 1, QStringLiteral("6"));
        activate(w);
        key(w, Qt::Key_Z, Qt::ControlModifier);
        key(w, Qt::Key_Y, Qt::ControlModifier);
    }) << 6;
    QTest::newRow("删除全部") << Step([](MainWindow& w) { w.onDeleteAll(); }) << -1;
    QTest::newRow("the selection set by the table's operation") << Step(select(5)) << 5;
}

void SelectionPaintTest::selectedRowIsLitWhole() {
    QFETCH(Step, step);
    QFETCH(int, selected);
    TallyList& list = *window_->tallyList();
    activate(*window_);
    setCurrentRow(list, 2);
    QList<QList<int>> lit = litCells();
    QCOMPARE(lit.value(2), (QList<int>{0, 1, 2, 3, 4, 5}));

    step(*window_);
    QCOMPARE(currentRow(list), selected);
    lit = litCells();
    for (int row = 0; row < lit.size(); ++row) {
        const QList<int> expected = row == selected ? QList<int>{0, 1, 2, 3, 4, 5} : QList<int>{};
        QVERIFY2(lit[row] == expected,
                 qPrintable(QStringLiteral("row %1 has lit columns %2").arg(row).arg([&] {
                     QStringList c;
                     for (int i : lit[row]) c << QString::number(i);
                     return c.join(u',');
                 }())));
    }
}

QTEST_MAIN(SelectionPaintTest)
#include "selection_paint_test.moc"
