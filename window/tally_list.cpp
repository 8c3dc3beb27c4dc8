/*
 * Builds the tally list's fixed look. The constructor fills the model's headings, attaches the
 * model, and sets whole-row single selection with no editing, sorting or header clicks. Row height
 * follows the list's font through changeEvent. ensureRowVisible lays out pending rows before it
 * scrolls, and a right-button press is reported through rightPressed before the table's own
 * handling.
 */
#include "tally_list.hpp"

#include <QHeaderView>
#include <QMouseEvent>

#include "gbk.hpp"

namespace suanpan {

namespace {
constexpr int kColumnWidths[kColumnCount] = {60, 70, 70, 70, 70, 370};
const char16_t* const kHeadings[kColumnCount] = {u"序号", u"甲方", u"乙方",
                                                 u"丙方", u"丁方", u"备注"};
}  // namespace

TallyList::TallyList(QWidget* parent) : QTableView(parent), model_(this) {
    // Headings are stored in the model as GBK, converted from the UTF-16 literals, before the
    // model is attached.
    for (int c = 0; c < kColumnCount; ++c) model_.setHeading(c, toGbk(QStringView(kHeadings[c])));
    setModel(&model_);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setSortingEnabled(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    // Rows all have one height: scrolling by pixels keeps a scroll to a row
    // a matter of arithmetic, however long the table.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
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

    // Rows are one line of the list's font; the row header is not shown.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);

    // The selected row keeps its highlight while the list has no focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
}

void TallyList::ensureRowVisible(int row) {
    // Runs any layout still pending from rows just added or removed, so the scroll range and row
    // positions that scrollTo reads already count them. Without it, a scroll to a new last row
    // could stop short.
    executeDelayedItemsLayout();
    scrollTo(model_.index(row, 0), QAbstractItemView::EnsureVisible);
}

void TallyList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // Each row is one line of the new font plus 2 pixels: a font 16 pixels high gives rows of
        // 18.
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    }
    QTableView::changeEvent(event);
}

void TallyList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The position is mapped from the viewport up to the list and then moved in by the frame
        // width, so the header is inside the counted area. Ctrl with Alt gives keyMask 1 | 4 = 5.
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
