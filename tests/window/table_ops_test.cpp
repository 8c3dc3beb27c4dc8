// The table and status bar operations, with the results they give at the
// edges, and the block store under the table's rows.
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "table/counter_status_bar.hpp"
#include "table/table_ops.hpp"
#include "table/tally_list.hpp"
#include "text/gbk.hpp"

using namespace suanpan;

namespace {

// Turns a UTF-16 literal into GBK bytes with toGbk, the encoding that cells and status parts read
// and write.
std::string gbk(const char16_t* text) { return toGbk(QStringView(text)); }

// The text each of the 11 status bar parts holds at start, indexed by part number. Odd parts start
// empty. statusParts uses it both for the initial texts and to check that the untouched parts keep
// theirs.
const char16_t* const kPartTexts[11] = {u" 总数",     u"", u"手 甲方胡", u"", u"手 乙方胡", u"",
                                        u"手 丙方胡", u"", u"手 丁方胡", u"", u"手"};

// A table of `rows` rows whose cells read "r,c".
void fill(TallyList& list, int rows) {
    // Each cell gets the loop count r, not the table index of the row. So rows added to a table
    // that already has rows still read "0,c", "1,c" and so on. topRowIsNeverCut relies on this
    // when it calls fill(list, 1) forty times.
    for (int r = 0; r < rows; ++r) {
        const int row = appendEmptyRow(list);
        for (int c = 0; c < 6; ++c) {
            std::string text = std::to_string(r);
            text += ',';
            text += std::to_string(c);
            writeCell(list, row, c, text);
        }
    }
}

// Column 0 of every row, top to bottom, which names each row and shows the order left after a
// deletion.
std::vector<std::string> column0(const TallyList& list) {
    std::vector<std::string> cells;
    for (int r = 0; r < countRows(list); ++r) cells.push_back(readCell(list, r, 0));
    return cells;
}

// An out-of-range row gives an invalid rect and so counts as not visible. A row cut at either edge
// of the viewport also fails, because the whole rect must lie inside it.
bool rowWhollyVisible(const TallyList& list, int row) {
    const QRect rect = list.visualRect(list.tallyModel().index(row, 0));
    return rect.isValid() && list.viewport()->rect().contains(rect);
}

}  // namespace

class TableOpsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void emptyTableReadsAsNothing();
    void appendWriteRead();
    void writeOutsideTheTableChangesNothing_data();
    void writeOutsideTheTableChangesNothing();
    void deleteRowMovesTheRowsBelowUp_data();
    void deleteRowMovesTheRowsBelowUp();
    void deleteRowCarriesTheSelection_data();
    void deleteRowCarriesTheSelection();
    void deleteAllRowsEmptiesTheTable();
    void rowsArePlacedByTheirIndex();
    void selectedRowIsPaintedHighlighted();
    void keysMoveTheSelectedRow_data();
    void keysMoveTheSelectedRow();
    void setCurrentRowSelectsOneRowAtMost_data();
    void setCurrentRowSelectsOneRowAtMost();
    void setCurrentRowNeitherScrollsNorMovesFocus();
    void currentRowFollowsTheUsersClick();
    void scrollRowIntoViewShowsTheWholeRow_data();
    void scrollRowIntoViewShowsTheWholeRow();
    void topRowIsNeverCut_data();
    void topRowIsNeverCut();
    void columnHeadings_data();
    void columnHeadings();
    void columnHeadingIsCappedOnACharacterBoundary_data();
    void columnHeadingIsCappedOnACharacterBoundary();
    void statusParts_data();
    void statusParts();
    void statusPartsOutsideTheBar();
    void blockStoreMatchesAPlainList();
    void appendRowsAddsTheListAfterTheLastRow();

private:
    // Owned by the test and created in init, deleted in cleanup.
    TallyList* list_ = nullptr;
    CounterStatusBar* bar_ = nullptr;
    QWidget* other_ = nullptr;
};

// Fresh widgets for every test function: a 735×288 table that is shown, a 773×25 status bar that
// is never shown, and a plain widget that can take keyboard focus so focus can be held away from
// the table. Waiting until the table is exposed makes its geometry real, which the checks of
// visualRect, rowAt and viewport contents need.
void TableOpsTest::init() {
    list_ = new TallyList;
    list_->resize(735, 288);
    list_->show();
    bar_ = new CounterStatusBar;
    bar_->resize(773, 25);
    other_ = new QWidget;
    other_->setFocusPolicy(Qt::StrongFocus);
    QVERIFY(QTest::qWaitForWindowExposed(list_));
}

// Deletes the three widgets init made, so that no rows, selection or focus pass from one test
// function to the next.
void TableOpsTest::cleanup() {
    delete list_;
    delete bar_;
    delete other_;
}

void TableOpsTest::emptyTableReadsAsNothing() {
    QCOMPARE(countRows(*list_), 0);
    // Reads outside the table, at row -1 or past the last row, give an empty string rather than
    // failing.
    QCOMPARE(readCell(*list_, -1, 0), std::string());
    QCOMPARE(readCell(*list_, 0, 0), std::string());
    QCOMPARE(currentRow(*list_), -1);
    // Selecting or scrolling to row -1 of an empty table does no harm.
    setCurrentRow(*list_, -1);
    scrollRowIntoView(*list_, -1);
    // Deleting from an empty table is a no-op.
    deleteRow(*list_, 0);
    QCOMPARE(countRows(*list_), 0);
}

void TableOpsTest::appendWriteRead() {
    // appendEmptyRow returns the index of the new row, which is the row count before the append.
    QCOMPARE(appendEmptyRow(*list_), 0);
    QCOMPARE(appendEmptyRow(*list_), 1);
    for (int c = 0; c < 6; ++c) QCOMPARE(readCell(*list_, 1, c), std::string());

    const std::string summary = gbk(u"甲方胡06胡,每人出:0.5元,共收:1.5元");
    writeCell(*list_, 1, 5, summary);
    QCOMPARE(readCell(*list_, 1, 5), summary);
    // The list shows the text as Unicode.
    QCOMPARE(list_->model()->index(1, 5).data().toString(),
             QString::fromUtf16(u"甲方胡06胡,每人出:0.5元,共收:1.5元"));

    // A cell gives back exactly the bytes written, of any length, malformed
    // bytes included.
    const std::string raw(
        "\xBC\xD7\x81\x7F"
        "a\xFF\xBC",
        8);
    writeCell(*list_, 0, 0, raw);
    QCOMPARE(readCell(*list_, 0, 0), raw);
    // Cells have no length cap, unlike column headings, which
    // columnHeadingIsCappedOnACharacterBoundary shows are cut to 1023 bytes.
    const std::string longText(5000, 'x');
    writeCell(*list_, 0, 3, longText);
    QCOMPARE(readCell(*list_, 0, 3), longText);

    writeCell(*list_, 0, 3, "");
    QCOMPARE(readCell(*list_, 0, 3), std::string());
    // Column 6 is one past the last of the six columns, so it reads as empty, as does row 2 of
    // this two-row table.
    QCOMPARE(readCell(*list_, 1, 6), std::string());
    QCOMPARE(readCell(*list_, 2, 0), std::string());
}

void TableOpsTest::writeOutsideTheTableChangesNothing_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("row -1") << -1 << 0;
    QTest::newRow("row past the last") << 3 << 1;
    QTest::newRow("column -1") << 0 << -1;
    // With three rows filled, row 3 is past the last row, and column 6 is past the last column.
    QTest::newRow("column 6") << 2 << 6;
}

void TableOpsTest::writeOutsideTheTableChangesNothing() {
    QFETCH(int, row);
    QFETCH(int, column);
    fill(*list_, 3);
    writeCell(*list_, row, column, "changed");
    QCOMPARE(countRows(*list_), 3);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(readCell(*list_, r, c), std::to_string(r) + "," + std::to_string(c));
        }
    }
    // Reading the same position back gives empty, so the write added no row or cell there.
    QCOMPARE(readCell(*list_, row, column), std::string());
}

void TableOpsTest::deleteRowMovesTheRowsBelowUp_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<std::vector<std::string>>("left");
    QTest::newRow("middle") << 1 << std::vector<std::string>{"0,0", "2,0", "3,0"};
    QTest::newRow("first") << 0 << std::vector<std::string>{"1,0", "2,0", "3,0"};
    QTest::newRow("last") << 3 << std::vector<std::string>{"0,0", "1,0", "2,0"};
    QTest::newRow("-1") << -1 << std::vector<std::string>{"0,0", "1,0", "2,0", "3,0"};
    QTest::newRow("past the last") << 4 << std::vector<std::string>{"0,0", "1,0", "2,0", "3,0"};
}

void TableOpsTest::deleteRowMovesTheRowsBelowUp() {
    QFETCH(int, row);
    QFETCH(std::vector<std::string>, left);
    fill(*list_, 4);
    deleteRow(*list_, row);
    // For example, deleting row 1 of four leaves "0,0", "2,0", "3,0". Rows -1 and 4 are outside
    // the table and leave all four rows.
    QCOMPARE(column0(*list_), left);
    // The rows below moved up whole: their other cells came with them.
    for (int r = 0; r < countRows(*list_); ++r) {
        const std::string first = readCell(*list_, r, 0);
        // Each remaining row keeps its own cells, so a row whose column 0 reads "2,0" must read
        // "2,5" in column 5.
        QCOMPARE(readCell(*list_, r, 5), first.substr(0, first.find(',')) + ",5");
    }
}

void TableOpsTest::deleteRowCarriesTheSelection_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("deleted");
    // The selected row after the deletion, named by its first cell; empty
    // when none is selected.
    QTest::addColumn<QString>("after");
    // With five rows, deleting row 1 moves the old row 3 up to index 2. The selection follows it
    // there, so the selected row still reads "3,0".
    QTest::newRow("row below the deleted one moves up") << 3 << 1 << "3,0";
    QTest::newRow("row above stays") << 1 << 3 << "1,0";
    QTest::newRow("deleted row hands over to the one below") << 2 << 2 << "3,0";
    // Deleting the selected last row (4) moves the selection to the new last row, which is the old
    // row 3.
    QTest::newRow("deleted last row hands over to the one above") << 4 << 4 << "3,0";
    QTest::newRow("nothing selected stays so") << -1 << 2 << "";
}

void TableOpsTest::deleteRowCarriesTheSelection() {
    QFETCH(int, selected);
    QFETCH(int, deleted);
    QFETCH(QString, after);
    fill(*list_, 5);
    setCurrentRow(*list_, selected);
    deleteRow(*list_, deleted);
    const int row = currentRow(*list_);
    // With nothing selected currentRow is -1, and readCell of row -1 is empty, which matches the
    // empty expected value.
    QCOMPARE(QString::fromStdString(readCell(*list_, row, 0)), after);
    // One selected row at most, and it is also the selection model's current index.
    QCOMPARE(list_->selectionModel()->selectedRows().size(), after.isEmpty() ? 0 : 1);
    if (!after.isEmpty()) QCOMPARE(list_->selectionModel()->currentIndex().row(), row);
}

void TableOpsTest::rowsArePlacedByTheirIndex() {
    fill(*list_, 1000);
    scrollRowIntoView(*list_, 600);
    const int height = list_->rowHeight();
    QVERIFY(height > 1);
    // The scroll bar counts rows: at its end the last row is in view,
    // however many rows are removed.
    const int shown = list_->viewport()->height() / height;
    // For example, if 13 rows fit in the viewport, the maximum is 987, so scrolling to the end
    // puts rows 987–999 in view.
    QCOMPARE(list_->verticalScrollBar()->maximum(), 1000 - shown);
    for (int row : {600, 599, 590}) {
        const QRect rect = list_->visualRect(list_->tallyModel().index(row, 2));
        // A row's rect starts exactly at its viewport position, and hit-testing its centre gives
        // back the same row and cell.
        QCOMPARE(rect.top(), list_->rowViewportPosition(row));
        QCOMPARE(rect.height(), height - 1);  // the grid line is below it
        QCOMPARE(list_->indexAt(rect.center()), list_->tallyModel().index(row, 2));
        QCOMPARE(list_->rowAt(rect.center().y()), row);
    }
    // Removing row 10 four hundred times drops old rows 10–409 and leaves 600 rows. The maximum
    // becomes 600 - shown, and processEvents lets the scroll range catch up first.
    for (int i = 0; i < 400; ++i) deleteRow(*list_, 10);
    QCoreApplication::processEvents();
    QCOMPARE(list_->verticalScrollBar()->maximum(), 600 - shown);
    // A point one viewport below the last row's start lies past all rows, so rowAt gives -1.
    QCOMPARE(list_->rowAt(list_->viewport()->height() + 600 * height), -1);
    list_->verticalScrollBar()->setValue(0);
    // One pixel above the viewport hits no cell, while y 0 at the top scroll position hits row 0.
    QCOMPARE(list_->indexAt(QPoint(5, -1)), QModelIndex());
    QCOMPARE(list_->indexAt(QPoint(5, 0)), list_->tallyModel().index(0, 0));
}

void TableOpsTest::selectedRowIsPaintedHighlighted() {
    fill(*list_, 6);
    setCurrentRow(*list_, 4);
    const QColor highlight = list_->palette().color(QPalette::Active, QPalette::Highlight);
    // A snapshot of the viewport, so painted colours can be read pixel by pixel.
    const QImage image = list_->viewport()->grab().toImage();
    const auto colourAt = [&](int row) {
        const QRect rect = list_->visualRect(list_->tallyModel().index(row, 5));
        // Right of the text, inside the cell.
        return image.pixelColor(rect.right() - 3, rect.center().y());
    };
    QCOMPARE(colourAt(4), highlight);
    QCOMPARE(colourAt(3), QColor(Qt::white));
    // The grid line under row 3 is neither the white base nor the highlight.
    const QRect row3 = list_->visualRect(list_->tallyModel().index(3, 5));
    const QColor line = image.pixelColor(row3.center().x(), row3.bottom() + 1);
    QVERIFY(line != QColor(Qt::white) && line != highlight);
}

void TableOpsTest::keysMoveTheSelectedRow_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");
    QTest::newRow("Down") << 5 << int(Qt::Key_Down) << 0 << 6;
    QTest::newRow("Up") << 5 << int(Qt::Key_Up) << 0 << 4;
    // Up on row 0 and Down on row 99 stay put. Page keys near the ends stop at the first or last
    // row instead of running past it.
    QTest::newRow("Up at the top") << 0 << int(Qt::Key_Up) << 0 << 0;
    QTest::newRow("Down at the bottom") << 99 << int(Qt::Key_Down) << 0 << 99;
    QTest::newRow("Ctrl+End") << 5 << int(Qt::Key_End) << int(Qt::ControlModifier) << 99;
    QTest::newRow("Ctrl+Home") << 50 << int(Qt::Key_Home) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Page Down at the bottom") << 98 << int(Qt::Key_PageDown) << 0 << 99;
    QTest::newRow("Page Up at the top") << 2 << int(Qt::Key_PageUp) << 0 << 0;
}

void TableOpsTest::keysMoveTheSelectedRow() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    fill(*list_, 100);
    setCurrentRow(*list_, from);
    // Gives the table keyboard focus so the simulated key reaches it. setCurrentRow alone does not
    // move focus, as setCurrentRowNeitherScrollsNorMovesFocus shows.
    focusTable(*list_);
    QTest::keyClick(list_, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(currentRow(*list_), to);
    // A key that moves the selection scrolls to it.
    if (to != from) QVERIFY(rowWhollyVisible(*list_, to));
}

void TableOpsTest::deleteAllRowsEmptiesTheTable() {
    fill(*list_, 5);
    setCurrentRow(*list_, 2);
    deleteAllRows(*list_);
    QCOMPARE(countRows(*list_), 0);
    QCOMPARE(currentRow(*list_), -1);
    // After deleting all rows, row numbering starts again at 0. Calling deleteAllRows twice more
    // on an empty or one-row table is harmless.
    QCOMPARE(appendEmptyRow(*list_), 0);
    deleteAllRows(*list_);
    deleteAllRows(*list_);
    QCOMPARE(countRows(*list_), 0);
}

void TableOpsTest::setCurrentRowSelectsOneRowAtMost_data() {
    QTest::addColumn<QList<int>>("calls");
    QTest::addColumn<int>("selected");
    QTest::newRow("a row") << QList<int>{2} << 2;
    QTest::newRow("drops the previous selection") << QList<int>{1, 3} << 3;
    QTest::newRow("row 0") << QList<int>{4, 0} << 0;
    // Any negative row clears the selection. A row past the last leaves the previous selection in
    // place rather than clearing it.
    QTest::newRow("-1 clears") << QList<int>{2, -1} << -1;
    QTest::newRow("below -1 clears") << QList<int>{2, -7} << -1;
    QTest::newRow("past the last is ignored") << QList<int>{2, 5} << 2;
    QTest::newRow("far past the last is ignored") << QList<int>{1, 1000} << 1;
}

void TableOpsTest::setCurrentRowSelectsOneRowAtMost() {
    QFETCH(QList<int>, calls);
    QFETCH(int, selected);
    fill(*list_, 5);
    for (int row : calls) setCurrentRow(*list_, row);
    QCOMPARE(currentRow(*list_), selected);
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), selected < 0 ? 0 : 1);
    // The selected row is also the focused (current) one; with none
    // selected none is current.
    QCOMPARE(list_->selectionModel()->currentIndex().row(), selected);
}

void TableOpsTest::setCurrentRowNeitherScrollsNorMovesFocus() {
    fill(*list_, 300);
    other_->show();
    other_->activateWindow();
    // Focus is held on another window so that any focus move by setCurrentRow would show up.
    other_->setFocus();
    QTRY_VERIFY(other_->hasFocus());
    const int top = list_->verticalScrollBar()->value();
    setCurrentRow(*list_, 290);
    QCOMPARE(currentRow(*list_), 290);
    QCOMPARE(list_->verticalScrollBar()->value(), top);
    // Row 290 of 300 lies far below the first screenful, so it stays out of view while the scroll
    // value is unchanged.
    QVERIFY(!rowWhollyVisible(*list_, 290));
    QVERIFY(other_->hasFocus());
    // Showing the list afresh does not catch up on the scroll either.
    list_->hide();
    list_->show();
    QCoreApplication::processEvents();
    QCOMPARE(list_->verticalScrollBar()->value(), top);

    // Activating the table's window afterwards hands focus back, so the next test does not start
    // with focus elsewhere.
    focusTable(*list_);
    list_->activateWindow();
    QTRY_VERIFY(list_->hasFocus());
}

void TableOpsTest::currentRowFollowsTheUsersClick() {
    fill(*list_, 5);
    const QRect row3 = list_->visualRect(list_->model()->index(3, 2));
    // A left click at the centre of cell (3, 2) makes row 3 current.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, row3.center());
    QCOMPARE(currentRow(*list_), 3);
    // The whole row is selected, never a single cell.
    QCOMPARE(list_->selectionModel()->selectedIndexes().size(), 6);
}

void TableOpsTest::scrollRowIntoViewShowsTheWholeRow_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("moves");
    QTest::newRow("last row") << 199 << true;
    QTest::newRow("middle row") << 100 << true;
    // Row 1 is already wholly in view at the top, so the scroll value stays the same. Rows -1 and
    // 200 are outside the 200-row table, so nothing moves.
    QTest::newRow("visible row") << 1 << false;
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("past the last") << 200 << false;
}

void TableOpsTest::scrollRowIntoViewShowsTheWholeRow() {
    QFETCH(int, row);
    QFETCH(bool, moves);
    fill(*list_, 200);
    const int top = list_->verticalScrollBar()->value();
    scrollRowIntoView(*list_, row);
    QCOMPARE(list_->verticalScrollBar()->value() != top, moves);
    if (row >= 0 && row < 200) QVERIFY(rowWhollyVisible(*list_, row));
    // Scrolling alone never selects a row.
    QCOMPARE(currentRow(*list_), -1);
}

// However the list is scrolled, the top row in view starts right under the
// headings, and a row shown last after appends is wholly in view.
void TableOpsTest::topRowIsNeverCut_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("showsSelection");  // the selected row is scrolled to
    // Scrolling done by appends and by keys also moves the selection, so those rows also check
    // that the selected row is in full view. Wheel, drag and trough scrolls leave the selection
    // alone.
    for (const char* how : {"appends", "Page Down", "Page Up", "Down", "Ctrl+End"}) {
        QTest::newRow(how) << QString::fromLatin1(how) << true;
    }
    for (const char* how : {"wheel down", "wheel up", "drag", "trough"}) {
        QTest::newRow(how) << QString::fromLatin1(how) << false;
    }
}

void TableOpsTest::topRowIsNeverCut() {
    QFETCH(QString, how);
    QFETCH(bool, showsSelection);
    // As the won-hand command appends: one row at a time, shown at once.
    for (int r = 0; r < 40; ++r) {
        // Each call adds one row with cells "0,c". The new row is then selected and scrolled to,
        // so after 40 rows row 39 must be wholly visible.
        fill(*list_, 1);
        setCurrentRow(*list_, r);
        scrollRowIntoView(*list_, r);
    }
    QVERIFY(rowWhollyVisible(*list_, 39));
    focusTable(*list_);
    QScrollBar* bar = list_->verticalScrollBar();
    const auto wheel = [this](int delta) {
        const QPoint at = list_->viewport()->rect().center();
        // A pixel delta of zero and an angle delta of ±120, one standard wheel notch. Negative
        // scrolls down, positive scrolls up.
        QWheelEvent event(at, list_->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list_->viewport(), &event);
    };
    if (how == "wheel down") {
        bar->setValue(0);
        wheel(-120);
        QVERIFY(bar->value() > 0);
    } else if (how == "wheel up") {
        wheel(120);
    } else if (how == "Page Down") {
        setCurrentRow(*list_, 0);
        // The selection and the scroll bar are reset to the top first, so the key scrolls down
        // from there.
        bar->setValue(0);
        QTest::keyClick(list_, Qt::Key_PageDown);
    } else if (how == "Page Up") {
        QTest::keyClick(list_, Qt::Key_PageUp);
    } else if (how == "Down") {
        setCurrentRow(*list_, 3);
        bar->setValue(0);
        // Twenty presses take the selection from row 3 to row 23, past the first screenful, so the
        // list has to scroll.
        for (int i = 0; i < 20; ++i) QTest::keyClick(list_, Qt::Key_Down);
    } else if (how == "Ctrl+End") {
        setCurrentRow(*list_, 0);
        bar->setValue(0);
        QTest::keyClick(list_, Qt::Key_End, Qt::ControlModifier);
    } else if (how == "drag") {
        // The slider dragged to a place between two rows' starts.
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum() / 3 + 1);
        bar->setSliderDown(false);
    } else if (how == "trough") {
        bar->setValue(0);
        // The same step a click in the scroll bar's trough makes: one page down.
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    }
    QCoreApplication::processEvents();
    QVERIFY2(bar->value() > 0, "the list is scrolled");
    const int top = list_->rowAt(0);
    QVERIFY(top > 0);
    // The top visible row is a scrolled-to row (above 0), and its rect starts at y 0. A row cut
    // partway would start above 0.
    QCOMPARE(list_->visualRect(list_->tallyModel().index(top, 0)).top(), 0);
    if (showsSelection) QVERIFY(rowWhollyVisible(*list_, currentRow(*list_)));
}

void TableOpsTest::columnHeadings_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("heading");
    QTest::newRow("0") << 0 << QString::fromUtf16(u"序号");
    QTest::newRow("1") << 1 << QString::fromUtf16(u"甲方");
    QTest::newRow("2") << 2 << QString::fromUtf16(u"乙方");
    QTest::newRow("3") << 3 << QString::fromUtf16(u"丙方");
    QTest::newRow("4") << 4 << QString::fromUtf16(u"丁方");
    QTest::newRow("5") << 5 << QString::fromUtf16(u"备注");
    QTest::newRow("-1") << -1 << QString();
    QTest::newRow("6") << 6 << QString();
}

void TableOpsTest::columnHeadings() {
    QFETCH(int, column);
    QFETCH(QString, heading);
    // Headings are compared as GBK bytes. Columns -1 and 6 are outside the six columns, and the
    // expected value for them is built from a null QString.
    QCOMPARE(columnHeading(*list_, column), toGbk(heading));
}

void TableOpsTest::columnHeadingIsCappedOnACharacterBoundary_data() {
    QTest::addColumn<std::string>("heading");
    QTest::addColumn<std::string>("expected");
    std::string han;
    for (int i = 0; i < 600; ++i) han += "\xBC\xD7";  // 甲 x 600, 1200 bytes
    // 600 two-byte characters are 1200 bytes. A cap of 1023 would split the 512th character, so
    // 1022 bytes, or 511 whole characters, are kept.
    QTest::newRow("two-byte characters") << han << han.substr(0, 1022);
    std::string shifted = "a";
    shifted += han;
    // The leading "a" moves every pair one byte later, so 1023 bytes, "a" plus 511 pairs, ends on
    // a character boundary and nothing more is cut.
    QTest::newRow("shifted by one byte") << shifted << shifted.substr(0, 1023);
    QTest::newRow("plain bytes") << std::string(2000, 'x') << std::string(1023, 'x');
    QTest::newRow("exactly 1023 bytes") << std::string(1023, 'y') << std::string(1023, 'y');
}

void TableOpsTest::columnHeadingIsCappedOnACharacterBoundary() {
    QFETCH(std::string, heading);
    QFETCH(std::string, expected);
    // The heading is set through the model, without the table ops, then read back through
    // columnHeading.
    list_->tallyModel().setHeading(2, heading);
    QCOMPARE(columnHeading(*list_, 2), expected);
}

void TableOpsTest::statusParts_data() {
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("initial");
    for (int part = 0; part < 11; ++part) {
        // One data row per part, named "part 0" to "part 10", carrying that part's start text.
        QTest::addRow("part %d", part) << part << QString::fromUtf16(kPartTexts[part]);
    }
}

void TableOpsTest::statusParts() {
    QFETCH(int, part);
    QFETCH(QString, initial);
    QCOMPARE(readPart(*bar_, part), toGbk(initial));
    // The label shows the same text decoded to Unicode.
    QCOMPARE(bar_->partLabel(part)->text(), initial);

    writePart(*bar_, part, gbk(u"12手"));
    QCOMPARE(readPart(*bar_, part), gbk(u"12手"));
    QCOMPARE(bar_->partLabel(part)->text(), QString::fromUtf16(u"12手"));
    // The part keeps its sunken border.
    QCOMPARE(bar_->partLabel(part)->frameShadow(), QFrame::Sunken);
    // The other parts keep their texts.
    for (int other = 0; other < 11; ++other) {
        // Every other part must still hold its start text, so a write touches one part only.
        if (other != part) QCOMPARE(readPart(*bar_, other), gbk(kPartTexts[other]));
    }
}

void TableOpsTest::statusPartsOutsideTheBar() {
    // Parts -1 and 11 lie outside the bar's 0–10. Writes there are dropped, and reads give empty.
    writePart(*bar_, -1, "x");
    writePart(*bar_, 11, "x");
    QCOMPARE(readPart(*bar_, -1), std::string());
    QCOMPARE(readPart(*bar_, 11), std::string());
    for (int part = 0; part < 11; ++part) QVERIFY(readPart(*bar_, part) != "x");
}

void TableOpsTest::blockStoreMatchesAPlainList() {
    // Appends, removals and rows put back at random places, across many
    // blocks, against a plain vector of the same rows.
    RowStore store;
    std::vector<std::string> expected;
    // A fixed seed gives the same 6000 steps on every run, so a failure can be replayed.
    std::mt19937 random(7);
    int next = 0;
    // Each row made gets the next number as its first cell, so every row is unique and a misplaced
    // row shows up in the comparison.
    const auto numbered = [&next] {
        auto row = std::make_unique<TallyRow>();
        row->cells[0] = std::to_string(next++);
        return row;
    };
    for (int step = 0; step < 6000; ++step) {
        // While the list is empty only an append is chosen. A removal needs a row to take, and
        // random() % 0 would be undefined.
        const unsigned what = expected.empty() ? 0 : random() % 6;
        // Values 0–2 append, 3–4 remove, 5 inserts, so appends come about as often as the other
        // two together, and the store grows over the run.
        if (what < 3) {
            store.append(numbered());
            expected.push_back(store.at(store.size() - 1).cells[0]);
        } else if (what < 5) {
            const int row = int(random() % expected.size());
            // take returns the removed row, and its first cell must be the one the vector has at
            // that index.
            QCOMPARE(store.take(row)->cells[0], expected[std::size_t(row)]);
            expected.erase(expected.begin() + row);
        } else {
            // Mostly near the front, so that one block takes many rows.
            const int row = int(random() % std::min<std::size_t>(expected.size() + 1, 40));
            auto item = numbered();
            expected.insert(expected.begin() + row, item->cells[0]);
            store.insert(row, std::move(item));
        }
        QCOMPARE(store.size(), int(expected.size()));
    }
    for (int row = 0; row < store.size(); ++row) {
        QCOMPARE(store.at(row).cells[0], expected[std::size_t(row)]);
    }
    // Emptying the store block by block, from the front.
    while (store.size() > 0) {
        store.take(0);
        expected.erase(expected.begin());
        if (!expected.empty()) QCOMPARE(store.at(0).cells[0], expected.front());
    }
    // append with no row adds an empty one, whose first cell reads as empty.
    store.append();
    QCOMPARE(store.size(), 1);
    QCOMPARE(store.at(0).cells[0], std::string());
}

void TableOpsTest::appendRowsAddsTheListAfterTheLastRow() {
    // Rows already there, then a list long enough to fill several blocks,
    // with a missing entry, in one insertion; the list's rows are taken
    // over as they are, not copied.
    fill(*list_, 5);
    TallyModel& model = list_->tallyModel();
    // Records each rowsInserted emission with its arguments: parent, first row, last row.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    RowList rows;
    std::vector<const TallyRow*> given;
    for (int r = 0; r < 300; ++r) {
        if (r == 130) {
            // A null entry in the list. It becomes a row of six empty cells rather than being
            // skipped, as the check at row 135 shows.
            rows.emplace_back();
        } else {
            rows.push_back(std::make_unique<TallyRow>(TallyRow{
                {std::to_string(100 + r), "1.5", "-0.5", "-0.5", "-0.5", gbk(u"甲方胡")}}));
        }
        // The addresses are recorded before the list is moved into the model, so they can later be
        // compared with the model's own cells.
        given.push_back(rows.back().get());
    }
    model.appendRows(std::move(rows));

    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 5);
    // One signal for all 300 rows: first row 5, after the five filled rows, and last row 5 + 299 =
    // 304.
    QCOMPARE(inserted.first().at(2).toInt(), 304);
    QCOMPARE(countRows(*list_), 305);
    QCOMPARE(readCell(*list_, 4, 0), std::string("4,0"));
    for (int r = 0; r < 300; ++r) {
        const int row = 5 + r;
        if (r == 130) {
            for (int c = 0; c < 6; ++c) QCOMPARE(readCell(*list_, row, c), std::string());
            continue;
        }
        QCOMPARE(readCell(*list_, row, 0), std::to_string(100 + r));
        QCOMPARE(readCell(*list_, row, 5), gbk(u"甲方胡"));
        // The model's cell has the same address as the given row's cell, which shows the row
        // object was taken over, not copied.
        QCOMPARE(&model.cell(row, 0), &given[std::size_t(r)]->cells[0]);
    }
    // The rows go on like any other: removed from the middle, appended to.
    deleteRow(*list_, 100);
    // Row 100 held entry r = 95. After it is deleted, entry 96 moves up into row 100 and reads
    // 196.
    QCOMPARE(readCell(*list_, 100, 0), std::to_string(100 + 96));
    // 304 rows remain after the deletion, so the new empty row is index 304, and row 303 above it
    // is entry 299, which reads 399.
    QCOMPARE(readCell(*list_, appendEmptyRow(*list_) - 1, 0), std::to_string(100 + 299));
    model.appendRows({});
    // The second signal is the one appendEmptyRow sent. appendRows with an empty list sends none.
    QCOMPARE(inserted.size(), 2);  // the empty row; the empty list adds nothing
}

// Creates the application object and runs every private slot, with init before and cleanup after
// each one, and once per data row for the _data tests.
QTEST_MAIN(TableOpsTest)
#include "table_ops_test.moc"
