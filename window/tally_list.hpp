// The tally table's view: a grid of whole-row single selection over a
// TallyModel, with fixed headers and no editing.
#pragma once

#include <QTableView>

#include "tally_model.hpp"

namespace suanpan {

class TallyList : public QTableView {
    Q_OBJECT
public:
    explicit TallyList(QWidget* parent = nullptr);

    TallyModel& tallyModel() { return model_; }
    const TallyModel& tallyModel() const { return model_; }

    // Scrolls until the whole row is visible, with the rows added or removed
    // since the last layout already counted.
    void ensureRowVisible(int row);

signals:
    // The right button went down over the rows area (not the header), before
    // the list itself handles the press. x and y count from the list's
    // client-area corner (inside its border, header included); keyMask adds
    // 1 for Ctrl, 2 for Shift and 4 for Alt.
    void rightPressed(int x, int y, int keyMask);

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TallyModel model_;
};

}  // namespace suanpan
