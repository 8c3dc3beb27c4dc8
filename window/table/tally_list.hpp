// The tally table's view: a grid of whole-row single selection over an
// evening's rows, with fixed headers and no editing. Its selected row is
// the evening's: a row the user picks is the evening's selected row, and the
// evening's selected row is the one shown selected.
//
// Every row has the same height, so the view places rows by arithmetic and
// keeps nothing per row: adding, removing, scrolling to and painting a row
// cost the same in a table of ten rows as in one of a hundred thousand. The
// row header is hidden and kept off the model (it would hold an entry per
// row and walk them all on every removal); it only stores the row height.
#pragma once

#include <QTableView>
#include <memory>

#include "tally_model.hpp"

namespace suanpan {

class TallyList : public QTableView {
    Q_OBJECT
public:
    // A list that shows an evening of its own.
    explicit TallyList(QWidget* parent = nullptr);
    // A list of `evening`, set in `font` from the start. The headings are
    // measured once the list has its model, in the font the list has then:
    // set here, the list's own font is the only one measured, where a font
    // set later would come after a measurement in the inherited font.
    TallyList(Evening& evening, const QFont& font, QWidget* parent);
    ~TallyList() override;

    Evening& evening() { return model_.evening(); }
    const Evening& evening() const { return model_.evening(); }
    TallyModel& tallyModel() { return model_; }
    const TallyModel& tallyModel() const { return model_; }

    // Scrolls until the whole row is visible, with the rows added or removed
    // since the last layout already counted.
    void ensureRowVisible(int row);

    // Row geometry, in place of the row header's (these hide QTableView's
    // functions of the same names, which would ask the row header). Every
    // row is rowHeight() pixels high, the grid line included.
    int rowHeight() const;
    int rowHeight(int row) const;
    int rowViewportPosition(int row) const;
    // The row under viewport position y, or -1.
    int rowAt(int y) const;

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    // The right button went down over the rows area (not the header), before
    // the list itself handles the press. x and y count from the list's
    // client-area corner (inside its border, header included); keyMask adds
    // 1 for Ctrl, 2 for Shift and 4 for Alt.
    void rightPressed(int x, int y, int keyMask);

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    int verticalOffset() const override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QSize viewportSizeHint() const override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    void setUp();
    // The evening's selected row into the view, and the user's pick back.
    void showSelected();
    void selectionPicked();

    int rowsLength() const;
    // How many rows a viewport of `height` pixels shows whole, at least one.
    int wholeRowsIn(int height) const;

    std::unique_ptr<Evening> ownEvening_;
    TallyModel model_;
    bool showingSelected_ = false;
    bool layingOut_ = false;
    bool layOutAgain_ = false;
};

}  // namespace suanpan
