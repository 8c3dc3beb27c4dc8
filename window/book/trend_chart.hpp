// 走势图: the seats' balances over the rows of an evening, drawn by the
// program itself on QPainter, the same on every platform.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace suanpan {

// One row of the table, as the chart takes it.
struct TrendRow {
    QString number;  // 序号
    QString remark;  // 备注
    bool reset = false;
    // Seats 1 to 4 (index 0 to 3): the balance, or nothing for an empty
    // cell, a seat not in play or a value that is not finite.
    std::array<std::optional<double>, 4> balances;
    bool operator==(const TrendRow&) const = default;
};

struct TrendSeat {
    int seat;       // 1 to 4
    QString label;  // the legend's text, e.g. "甲方（老王）"
    bool operator==(const TrendSeat&) const = default;
};

struct TrendData {
    std::vector<TrendRow> rows;
    std::vector<TrendSeat> seats;  // the seats in play, in legend order
    bool operator==(const TrendData&) const = default;
};

// Steps of an axis: ticks at i × step for i = first to last, where step is
// mantissa × 10^exponent with a mantissa of 1, 2 or 5. The ticks cover the
// range they were made for, so zero is a tick whenever the range spans it.
struct AxisSteps {
    std::int64_t first = 0;
    std::int64_t last = 1;
    int mantissa = 1;
    int exponent = 0;

    double step() const;
    double value(std::int64_t index) const;   // index × step
    QString label(std::int64_t index) const;  // as the table writes a number
    double low() const { return value(first); }
    double high() const { return value(last); }
    bool operator==(const AxisSteps&) const = default;
};

// The roundest steps that cover low to high in at most maxIntervals
// intervals (2 to 20): the smallest step of 1, 2 or 5 × 10^k that does.
// `whole` keeps the step at 1 or more. An empty range (low == high) is
// widened about its value; non-finite bounds give 0 to 1, and bounds beyond
// ±10^300 are taken as ±10^300. A range that ends within a billionth of a
// step past a tick counts as ending on it; there is always an interval.
AxisSteps niceSteps(double low, double high, int maxIntervals, bool whole = false);

// A point of a line: the row (0-based position in TrendData::rows) and its
// balance.
struct TrendPoint {
    int row;
    double value;
    bool operator==(const TrendPoint&) const = default;
};

// What the chart draws: for each seat in play, its line as runs of points
// joined one to the next. A run ends before a reset row, where a new one
// begins at zero, and at a row where the seat has no balance.
struct TrendLine {
    int seat;
    std::vector<std::vector<TrendPoint>> runs;
};

struct TrendPlot {
    std::vector<TrendLine> lines;  // in the order of TrendData::seats
    std::vector<int> resetRows;    // the reset rows, in order
    double low = 0, high = 0;      // the balances' range, zero included
};

TrendPlot plotOf(const TrendData& data);

// The colour of a seat's line: 甲方 blue #0072B2, 乙方 vermilion #D55E00,
// 丙方 green #009E73, 丁方 purple #CC79A7 (colour-blind safe, fixed).
QColor seatColour(int seat);

// The chart widget. Lines 2 pixels wide, antialiased; axes, grid lines and
// the reset rows' dashed markers not (1 pixel, on whole pixels); texts in
// the 宋体 face at 12 pixels. The zero line is darker than the grid.
class TrendChart : public QWidget {
    Q_OBJECT
public:
    explicit TrendChart(QWidget* parent = nullptr);

    void setData(TrendData data);
    // Changes the data in place (a row added, say), without a copy of it.
    void changeData(const std::function<void(TrendData&)>& change);
    const TrendData& data() const { return data_; }

    // The chart drawn at `size`, on white.
    QImage image(QSize size) const;
    // image(size()) as a PNG; false when the file cannot be written.
    bool saveImage(const QString& path) const;

    // Where the widget draws a row's balance.
    QPointF pointAt(int row, double value) const;
    QRectF plotArea() const;
    // The row of the point nearest `pos` within a few pixels, or -1.
    int rowAt(QPointF pos) const;
    // What pointing at a row shows: its 序号 and 备注.
    QString rowTip(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Layout;
    Layout layoutFor(QSize size) const;
    void draw(QPainter& painter, QSize size) const;
    void drawBand(QPainter& painter, const Layout& layout, const std::vector<TrendPoint>& run,
                  const QColor& colour) const;

    TrendData data_;
    TrendPlot plot_;
};

}  // namespace suanpan
