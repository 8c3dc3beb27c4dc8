#include "tally_list.hpp"

#include <QAbstractButton>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <algorithm>

#include "cut_text_tip.hpp"
#include "text/gbk.hpp"

namespace suanpan {

namespace {
constexpr int kColumnWidths[kColumnCount] = {60, 70, 70, 70, 70, 370};

// The headings' row. It measures a heading in its own font; QHeaderView
// measures in the bold face of it, which is loaded for that alone: the
// headings are drawn in the plain face, and only the row's height is taken
// from the measure (the columns keep their widths).
class HeadingRow final : public QHeaderView {
public:
    explicit HeadingRow(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        ensurePolished();
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logicalIndex;
        option.fontMetrics = fontMetrics();
        option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
};

}  // namespace

TallyList::TallyList(QWidget* parent)
    : QTableView(parent), ownEvening_(std::make_unique<Evening>()), model_(*ownEvening_) {
    setUp();
}

TallyList::TallyList(Evening& evening, const QFont& font, QWidget* parent)
    : QTableView(parent), model_(evening) {
    setFont(font);
    setUp();
}

TallyList::~TallyList() = default;

void TallyList::setUp() {
    setHorizontalHeader(new HeadingRow(this));
    setModel(&model_);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setSortingEnabled(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // With no row header there is no corner: the button QTableView keeps
    // there would otherwise sit over the first headings, since the layout
    // below does not give it an empty place.
    if (auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        corner->hide();
    setTabKeyNavigation(false);
    // Qt's scrolling by items goes by the row header's sections, which this
    // view does not keep: it moves its rows by pixels, while its vertical
    // scroll bar counts whole rows (verticalOffset).
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    QHeaderView* columns = horizontalHeader();
    columns->setSectionsClickable(false);
    columns->setSectionsMovable(false);
    columns->setHighlightSections(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(false);
    for (int c = 0; c < kColumnCount; ++c) {
        columns->resizeSection(c, kColumnWidths[c]);
    }

    // The row header is not shown and follows no model; it keeps the row
    // height, one line of the list's font.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setModel(nullptr);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    // Without the row header's signals, the view lays itself out again when
    // the number of rows changes.
    const auto relayout = [this] { scheduleDelayedItemsLayout(); };
    connect(&model_, &QAbstractItemModel::rowsInserted, this, relayout);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, relayout);
    connect(&model_, &QAbstractItemModel::modelReset, this, relayout);

    // The selected row: the evening's, whatever the view's own handling of
    // a change of rows would make of it.
    connect(&evening(), &Evening::selectedChanged, this, &TallyList::showSelected);
    connect(&model_, &QAbstractItemModel::rowsInserted, this, &TallyList::showSelected);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, &TallyList::showSelected);
    connect(&model_, &QAbstractItemModel::modelReset, this, &TallyList::showSelected);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TallyList::selectionPicked);

    // The selected row keeps its highlight while the list has no focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
}

void TallyList::showSelected() {
    const int row = evening().selected();
    QItemSelectionModel* selection = selectionModel();
    const bool shown = row < 0 ? !selection->hasSelection()
                               : selection->isRowSelected(row) &&
                                     selection->selectedIndexes().size() == kColumnCount &&
                                     selection->currentIndex().row() == row;
    if (shown) return;
    showingSelected_ = true;
    // The view scrolls to a new current index on its own; not here.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    if (row < 0) {
        selection->clear();
    } else {
        selection->setCurrentIndex(model_.index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    setAutoScroll(scrolls);
    showingSelected_ = false;
}

void TallyList::selectionPicked() {
    // While rows come and go, the view moves its selection by rules of its
    // own; the evening's selection is shown again once they have.
    if (showingSelected_ || model_.isChangingRows()) return;
    const QItemSelection picked = selectionModel()->selection();
    int first = -1;
    for (const QItemSelectionRange& range : picked) {
        if (first < 0 || range.top() < first) first = range.top();
    }
    if (first >= model_.rowCount()) return;
    evening().setSelected(first);
}

int TallyList::rowHeight() const { return std::max(1, verticalHeader()->defaultSectionSize()); }

int TallyList::rowHeight(int row) const {
    return row >= 0 && row < model_.rowCount() ? rowHeight() : 0;
}

int TallyList::rowsLength() const { return model_.rowCount() * rowHeight(); }

int TallyList::rowViewportPosition(int row) const {
    if (row < 0 || row >= model_.rowCount()) return -1;
    return row * rowHeight() - verticalOffset();
}

int TallyList::rowAt(int y) const {
    const int position = y + verticalOffset();
    if (position < 0 || position >= rowsLength()) return -1;
    return position / rowHeight();
}

// The vertical scroll bar counts rows, so that the top row in view always
// starts right under the headings.
int TallyList::verticalOffset() const { return verticalScrollBar()->value() * rowHeight(); }

int TallyList::wholeRowsIn(int height) const { return std::max(1, height / rowHeight()); }

void TallyList::scrollContentsBy(int dx, int dy) {
    // The view moves its contents by pixels.
    QTableView::scrollContentsBy(dx, dy * rowHeight());
    verticalHeader()->setOffset(verticalOffset());
}

QRect TallyList::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != &model_ || index.parent().isValid()) return {};
    if (horizontalHeader()->isSectionHidden(index.column())) return {};
    const int grid = showGrid() ? 1 : 0;
    return QRect(columnViewportPosition(index.column()), rowViewportPosition(index.row()),
                 columnWidth(index.column()) - grid, rowHeight() - grid);
}

QModelIndex TallyList::indexAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    const int column = columnAt(point.x());
    if (row < 0 || column < 0) return {};
    return model_.index(row, column);
}

void TallyList::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != &model_ || index.parent().isValid()) return;
    // The scroll range must count the rows added or removed since the last
    // layout.
    executeDelayedItemsLayout();

    // Rows, which the scroll bar counts whole: by the hint, the row goes to
    // the top, the bottom or the middle of the rows wholly in view, or
    // (EnsureVisible) just inside them if it is not already.
    const int row = index.row();
    const int shown = wholeRowsIn(viewport()->height());
    QScrollBar* rows = verticalScrollBar();
    int top = rows->value();
    switch (hint) {
        case EnsureVisible:
            if (row < top) {
                top = row;
            } else if (row >= top + shown) {
                top = row - shown + 1;
            }
            break;
        case PositionAtTop: top = row; break;
        case PositionAtBottom: top = row - shown + 1; break;
        case PositionAtCenter: top = row - (shown - 1) / 2; break;
    }
    rows->setValue(top);

    // Columns: enough to show the cell's column.
    QHeaderView* columns = horizontalHeader();
    const int left = columns->sectionPosition(index.column());
    const int width = columns->sectionSize(index.column());
    const int viewWidth = viewport()->width();
    QScrollBar* across = horizontalScrollBar();
    int leftOffset = across->value();
    if (hint == PositionAtCenter) {
        leftOffset = left - (viewWidth - width) / 2;
    } else if (left < leftOffset) {
        leftOffset = left;
    } else if (left + width > leftOffset + viewWidth) {
        leftOffset = left + width - viewWidth;
    }
    across->setValue(leftOffset);

    update(index);
}

void TallyList::ensureRowVisible(int row) {
    scrollTo(model_.index(row, 0), QAbstractItemView::EnsureVisible);
}

QModelIndex TallyList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const int rows = model_.rowCount();
    if (rows == 0) return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return model_.index(0, 0);

    int row = current.row();
    int column = current.column();
    switch (cursorAction) {
        case MoveUp: --row; break;
        case MoveDown: ++row; break;
        case MoveLeft: --column; break;
        case MoveRight: ++column; break;
        case MovePrevious:
            if (column > 0) {
                --column;
            } else if (row > 0) {
                --row;
                column = kColumnCount - 1;
            }
            break;
        case MoveNext:
            if (column < kColumnCount - 1) {
                ++column;
            } else if (row < rows - 1) {
                ++row;
                column = 0;
            }
            break;
        case MoveHome:
            column = 0;
            if (modifiers & Qt::ControlModifier) row = 0;
            break;
        case MoveEnd:
            column = kColumnCount - 1;
            if (modifiers & Qt::ControlModifier) row = rows - 1;
            break;
        case MovePageUp:
            row = rowAt(visualRect(current).bottom() - viewport()->height());
            if (row < 0) row = 0;
            break;
        case MovePageDown:
            row = rowAt(visualRect(current).top() + viewport()->height());
            if (row < 0) row = rows - 1;
            break;
    }
    return model_.index(std::clamp(row, 0, rows - 1), std::clamp(column, 0, kColumnCount - 1));
}

void TallyList::updateGeometries() {
    // Showing or hiding a scroll bar resizes the viewport, which asks for
    // the geometry again from inside this function; that request is met by
    // a second pass.
    if (layingOut_) {
        layOutAgain_ = true;
        return;
    }
    layingOut_ = true;
    for (int pass = 0; pass < 3; ++pass) {
        layOutAgain_ = false;
        QHeaderView* columns = horizontalHeader();
        int headerHeight = 0;
        if (!columns->isHidden()) {
            headerHeight =
                std::min(std::max(columns->minimumHeight(), columns->sizeHint().height()),
                         columns->maximumHeight());
        }
        setViewportMargins(0, headerHeight, 0, 0);
        const QRect area = viewport()->geometry();
        columns->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);

        // When everything fits with no scroll bar, no scroll bar is needed.
        QSize size = viewport()->size();
        const QSize most = maximumViewportSize();
        const int width = columns->length();
        const int height = rowsLength();
        if (most.width() >= width && most.height() >= height) size = most;

        QScrollBar* across = horizontalScrollBar();
        across->setPageStep(size.width());
        across->setRange(0, std::max(0, width - size.width()));
        across->setSingleStep(std::max(2, size.width() / (kColumnCount + 1)));
        columns->setOffset(across->value());

        // Down by whole rows: scrolled to the end, the last row is wholly in
        // view, with less than a row's room left empty below it.
        const int shown = wholeRowsIn(size.height());
        QScrollBar* down = verticalScrollBar();
        down->setPageStep(shown);
        down->setRange(0, std::max(0, model_.rowCount() - shown));
        down->setSingleStep(1);
        // QTableView's own idea of the offset, for what it still does itself.
        verticalHeader()->setOffset(verticalOffset());
        if (!layOutAgain_) break;
    }
    layingOut_ = false;
    QAbstractItemView::updateGeometries();
}

QRegion TallyList::visualRegionForSelection(const QItemSelection& selection) const {
    // Whole rows, placed as this view places them (QTableView's own asks
    // the row header, which keeps no rows here).
    QRegion region;
    const int height = rowHeight();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid()) continue;
        const int top = range.top() * height - verticalOffset();
        region += QRect(0, top, viewport()->width(), (range.bottom() - range.top() + 1) * height);
    }
    return region;
}

QSize TallyList::viewportSizeHint() const {
    QSize size(horizontalHeader()->length(), rowsLength());
    if (!horizontalHeader()->isHidden()) size.rheight() += horizontalHeader()->height();
    if (verticalScrollBar()->isVisible()) size.rwidth() += verticalScrollBar()->width();
    if (horizontalScrollBar()->isVisible()) size.rheight() += horizontalScrollBar()->height();
    return size;
}

void TallyList::paintEvent(QPaintEvent* event) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());

    const int rows = model_.rowCount();
    const QHeaderView* columns = horizontalHeader();
    if (rows == 0 || columns->count() == 0) return;

    const int grid = showGrid() ? 1 : 0;
    const int height = rowHeight();
    const int lastX = columns->length() - columns->offset() - 1;
    const int lastY = rowsLength() - verticalOffset() - 1;
    const QModelIndex current = currentIndex();
    const bool focused = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel* selection = selectionModel();
    const int gridHint = style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
    const QPen gridPen(QColor::fromRgba(static_cast<QRgb>(gridHint)), 1, gridStyle());

    for (QRect dirty : event->region()) {
        dirty.setBottom(std::min(dirty.bottom(), lastY));
        dirty.setRight(std::min(dirty.right(), lastX));
        if (!dirty.isValid()) continue;

        int first = columns->visualIndexAt(dirty.left());
        int last = columns->visualIndexAt(dirty.right());
        if (first < 0) first = 0;
        if (last < 0) last = columns->count() - 1;
        const int top = std::max(rowAt(dirty.top()), 0);
        int bottom = rowAt(dirty.bottom());
        if (bottom < 0) bottom = rows - 1;

        for (int row = top; row <= bottom; ++row) {
            const int y = rowViewportPosition(row);
            for (int visual = first; visual <= last; ++visual) {
                const int column = columns->logicalIndex(visual);
                if (columns->isSectionHidden(column)) continue;
                const QModelIndex index = model_.index(row, column);
                QStyleOptionViewItem cell = option;
                cell.rect = QRect(columnViewportPosition(column), y, columnWidth(column) - grid,
                                  height - grid);
                if (selection && selection->isSelected(index)) cell.state |= QStyle::State_Selected;
                if (cell.state & QStyle::State_Enabled)
                    cell.palette.setCurrentColorGroup(QPalette::Normal);
                if (focused && index == current) cell.state |= QStyle::State_HasFocus;
                style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
                itemDelegateForIndex(index)->paint(&painter, cell, index);
            }
        }

        if (grid) {
            const QPen old = painter.pen();
            painter.setPen(gridPen);
            for (int row = top; row <= bottom; ++row) {
                const int y = rowViewportPosition(row) + height - grid;
                painter.drawLine(QLineF(dirty.left(), y, dirty.right(), y).translated(0.5, 0.5));
            }
            for (int visual = first; visual <= last; ++visual) {
                const int column = columns->logicalIndex(visual);
                if (columns->isSectionHidden(column)) continue;
                const int x = columnViewportPosition(column) + columnWidth(column) - grid;
                painter.drawLine(QLineF(x, dirty.top(), x, dirty.bottom()).translated(0.5, 0.5));
            }
            painter.setPen(old);
        }
    }
}

void TallyList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
        scheduleDelayedItemsLayout();
    }
    QTableView::changeEvent(event);
}

bool TallyList::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
    // A cell whose text is cut shows it whole; the item's text is drawn
    // inside a margin at either side of the cell.
    const auto& help = *static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help.pos());
    const QRect cell = visualRect(index);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    showCutTextTip(*viewport(), help, index.data().toString(), cell.width() - 2 * margin, cell);
    return true;
}

void TallyList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        const QPoint inList = viewport()->mapTo(this, event->position().toPoint());
        const int x = inList.x() - frameWidth();
        const int y = inList.y() - frameWidth();
        const Qt::KeyboardModifiers mods = event->modifiers();
        const int keyMask = (mods & Qt::ControlModifier ? 1 : 0) |
                            (mods & Qt::ShiftModifier ? 2 : 0) | (mods & Qt::AltModifier ? 4 : 0);
        emit rightPressed(x, y, keyMask);
    }
    QTableView::mousePressEvent(event);
}

}  // namespace suanpan
