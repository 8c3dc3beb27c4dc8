#include "book/trend_chart.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>

#include "dialogs/fonts.hpp"
#include "tally/number_format.hpp"

namespace suanpan {

namespace {

// 10^e by repeated multiplication: the same double on every platform.
double powerOfTen(int e) {
    double p = 1;
    for (int i = 0; i < std::abs(e); ++i) p *= 10;
    return e >= 0 ? p : 1 / p;
}

// How far past a tick, in steps, the range may end and still count as
// ending there: 0.07 / 0.01 is 7.000000000000001 in doubles.
constexpr double kTickSlack = 1e-9;
// The bounds beyond which an axis does not reach, so that every step and
// tick is a finite number.
constexpr double kLargestBound = 1e300;

constexpr int kFontPixels = 12;
constexpr qreal kOuterMargin = 8;
constexpr qreal kTickLength = 4;
constexpr qreal kLabelGap = 4;
constexpr qreal kLineWidth = 2;
constexpr qreal kMarkerRadius = 2.5;
constexpr qreal kMarkerSpacing = 8;  // rows at least this far apart show their points
constexpr qreal kHitRadius = 6;
constexpr qsizetype kPiecePoints = 64;
constexpr qreal kSwatchWidth = 22;
constexpr qreal kLegendGap = 16;
constexpr qreal kYTickSpacing = 36;  // pixels per y interval, at least
constexpr qreal kXLabelSpace = 48;   // pixels between x labels, at least

const QColor kGridColour(0xE4, 0xE4, 0xE4);
const QColor kFrameColour(0xA0, 0xA0, 0xA0);
const QColor kZeroColour(0x40, 0x40, 0x40);
const QColor kResetColour(0x80, 0x80, 0x80);
const QColor kTextColour(0x00, 0x00, 0x00);

}  // namespace

double AxisSteps::step() const { return value(1); }

double AxisSteps::value(std::int64_t index) const {
    // One rounding at most while the power of ten is exact (to 10^22), and
    // the same roundings everywhere beyond.
    const double whole = static_cast<double>(index * mantissa);
    return exponent >= 0 ? whole * powerOfTen(exponent) : whole / powerOfTen(-exponent);
}

QString AxisSteps::label(std::int64_t index) const {
    return QString::fromLatin1(tally::formatNumber(value(index)));
}

AxisSteps niceSteps(double low, double high, int maxIntervals, bool whole) {
    if (!std::isfinite(low) || !std::isfinite(high)) return {};
    if (low > high) std::swap(low, high);
    low = std::clamp(low, -kLargestBound, kLargestBound);
    high = std::clamp(high, -kLargestBound, kLargestBound);
    if (!(high > low)) {
        const double widen = std::max(1.0, std::fabs(low) / 2);
        low -= widen;
        high += widen;
    }
    // Two intervals cover any range, zero or not, with a finite step.
    maxIntervals = std::clamp(maxIntervals, 2, 20);
    // The step is at least a tenth of the range over the intervals.
    const double least = std::max(high / maxIntervals - low / maxIntervals, 1 / kLargestBound);
    int exponent = static_cast<int>(std::floor(std::log10(least)));
    while (powerOfTen(exponent) > least) --exponent;
    while (powerOfTen(exponent + 1) <= least) ++exponent;
    if (whole) exponent = std::max(exponent, 0);
    for (;; ++exponent) {
        for (const int mantissa : {1, 2, 5}) {
            AxisSteps steps{0, 0, mantissa, exponent};
            const double step = steps.step();
            steps.first = static_cast<std::int64_t>(std::floor(low / step + kTickSlack));
            steps.last = static_cast<std::int64_t>(std::ceil(high / step - kTickSlack));
            steps.last = std::max(steps.last, steps.first + 1);
            if (steps.last - steps.first <= maxIntervals) return steps;
        }
    }
}

TrendPlot plotOf(const TrendData& data) {
    TrendPlot plot;
    for (int r = 0; r < static_cast<int>(data.rows.size()); ++r)
        if (data.rows[static_cast<std::size_t>(r)].reset) plot.resetRows.push_back(r);
    for (const TrendSeat& seat : data.seats) {
        TrendLine line{seat.seat, {}};
        std::vector<TrendPoint> run;
        const auto endRun = [&] {
            if (!run.empty()) line.runs.push_back(std::move(run));
            run.clear();
        };
        for (int r = 0; r < static_cast<int>(data.rows.size()); ++r) {
            const TrendRow& row = data.rows[static_cast<std::size_t>(r)];
            if (row.reset) {
                endRun();
                run.push_back({r, 0.0});
                continue;
            }
            const auto& balance = row.balances.at(static_cast<std::size_t>(seat.seat - 1));
            if (balance && std::isfinite(*balance)) {
                run.push_back({r, *balance});
                plot.low = std::min(plot.low, *balance);
                plot.high = std::max(plot.high, *balance);
            } else {
                endRun();
            }
        }
        endRun();
        plot.lines.push_back(std::move(line));
    }
    return plot;
}

QColor seatColour(int seat) {
    switch (seat) {
        case 1: return QColor(0x00, 0x72, 0xB2);
        case 2: return QColor(0xD5, 0x5E, 0x00);
        case 3: return QColor(0x00, 0x9E, 0x73);
        default: return QColor(0xCC, 0x79, 0xA7);
    }
}

// Where everything goes at one size.
struct TrendChart::Layout {
    QFont font;
    qreal lineHeight = 0;
    QRectF plot;
    QRectF unit;  // where the y axis's unit goes
    AxisSteps x, y;
    double yLow = 0, yHigh = 1;  // y.low(), y.high()
    int rowCount = 1;
    struct LegendEntry {
        QRectF swatch;
        QRectF text;
        std::size_t line;
    };
    std::vector<LegendEntry> legend;

    // Row r sits at the middle of the r-th of rowCount equal slots.
    QPointF map(double row, double value) const {
        const double across = (row + 0.5) / rowCount;
        const double up = (value - yLow) / (yHigh - yLow);
        return {plot.left() + across * plot.width(), plot.bottom() - up * plot.height()};
    }

    // A run's points as drawn. Where several rows share a column of
    // pixels, the column's first, lowest, highest and last point (in row
    // order) draw the same line as all of them: a long evening costs as
    // much as the chart is wide.
    QPolygonF polyline(const std::vector<TrendPoint>& run) const {
        QPolygonF points;
        std::array<QPointF, 4> kept;  // first, highest, lowest, last
        std::array<std::size_t, 4> order{};
        qreal column = std::numeric_limits<qreal>::quiet_NaN();
        const auto flush = [&] {
            if (std::isnan(column)) return;
            std::array<std::size_t, 4> byRow = {0, 1, 2, 3};
            std::sort(byRow.begin(), byRow.end(),
                      [&order](std::size_t a, std::size_t b) { return order[a] < order[b]; });
            for (const std::size_t k : byRow)
                if (points.isEmpty() || points.back() != kept[k]) points << kept[k];
        };
        for (std::size_t i = 0; i < run.size(); ++i) {
            const QPointF p = map(run[i].row, run[i].value);
            if (std::floor(p.x()) != column) {
                flush();
                column = std::floor(p.x());
                kept.fill(p);
                order.fill(i);
                continue;
            }
            if (p.y() < kept[1].y()) kept[1] = p, order[1] = i;
            if (p.y() > kept[2].y()) kept[2] = p, order[2] = i;
            kept[3] = p;
            order[3] = i;
        }
        flush();
        return points;
    }
};

TrendChart::Layout TrendChart::layoutFor(QSize size) const {
    Layout layout;
    layout.font = songFont(kFontPixels);
    layout.rowCount = std::max<int>(1, static_cast<int>(data_.rows.size()));
    const QFontMetricsF metrics(layout.font);
    const qreal lineHeight = std::ceil(metrics.height());
    layout.lineHeight = lineHeight;

    // The legend along the top, wrapped to the width.
    qreal legendX = kOuterMargin;
    qreal legendY = kOuterMargin;
    for (std::size_t i = 0; i < plot_.lines.size(); ++i) {
        const qreal textWidth = std::ceil(metrics.horizontalAdvance(data_.seats[i].label));
        const qreal width = kSwatchWidth + kLabelGap + textWidth;
        if (legendX > kOuterMargin && legendX + width > size.width() - kOuterMargin) {
            legendX = kOuterMargin;
            legendY += lineHeight + kLabelGap;
        }
        layout.legend.push_back(
            {QRectF(legendX, legendY, kSwatchWidth, lineHeight),
             QRectF(legendX + kSwatchWidth + kLabelGap, legendY, textWidth, lineHeight), i});
        legendX += width + kLegendGap;
    }
    // The unit of the y axis on a line of its own under the legend, clear of
    // the top label, which stands centred on the plot's top edge.
    const qreal unitTop = legendY + lineHeight + kLabelGap;
    const qreal top = unitTop + lineHeight + lineHeight / 2 + kLabelGap;
    const qreal bottom = size.height() - kOuterMargin - lineHeight - kLabelGap - kTickLength;

    const int yIntervals = static_cast<int>(std::max<qreal>(bottom - top, 0) / kYTickSpacing);
    layout.y = niceSteps(plot_.low, plot_.high, yIntervals);
    layout.yLow = layout.y.low();
    layout.yHigh = layout.y.high();
    qreal labelWidth = metrics.horizontalAdvance(QStringLiteral(u"元"));
    for (std::int64_t i = layout.y.first; i <= layout.y.last; ++i)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(layout.y.label(i)));
    const qreal left = kOuterMargin + std::ceil(labelWidth) + kLabelGap + kTickLength;
    layout.unit = QRectF(kOuterMargin, unitTop, std::ceil(labelWidth), lineHeight);
    const qreal lastLabel = metrics.horizontalAdvance(QString::number(layout.rowCount));
    const qreal right = size.width() - kOuterMargin - std::ceil(lastLabel / 2);
    layout.plot =
        QRectF(QPointF(left, top), QPointF(std::max(right, left + 1), std::max(bottom, top + 1)));

    const int xIntervals = static_cast<int>(layout.plot.width() / (lastLabel + kXLabelSpace));
    layout.x = niceSteps(1, layout.rowCount, xIntervals, true);
    return layout;
}

QSize TrendChart::sizeHint() const { return {640, 400}; }
QSize TrendChart::minimumSizeHint() const { return {240, 160}; }

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral(u"走势图"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TrendChart::setData(TrendData data) {
    changeData([&data](TrendData& shown) { shown = std::move(data); });
}

void TrendChart::changeData(const std::function<void(TrendData&)>& change) {
    change(data_);
    plot_ = plotOf(data_);
    update();
}

QPointF TrendChart::pointAt(int row, double value) const {
    return layoutFor(size()).map(row, value);
}

QRectF TrendChart::plotArea() const { return layoutFor(size()).plot; }

int TrendChart::rowAt(QPointF pos) const {
    const Layout layout = layoutFor(size());
    int found = -1;
    qreal nearest = kHitRadius * kHitRadius;
    for (const TrendLine& line : plot_.lines)
        for (const auto& run : line.runs)
            for (const TrendPoint& point : run) {
                const QPointF d = layout.map(point.row, point.value) - pos;
                const qreal distance = QPointF::dotProduct(d, d);
                if (distance <= nearest) {
                    nearest = distance;
                    found = point.row;
                }
            }
    return found;
}

QString TrendChart::rowTip(int row) const {
    if (row < 0 || row >= static_cast<int>(data_.rows.size())) return {};
    const TrendRow& r = data_.rows[static_cast<std::size_t>(row)];
    QString tip = QStringLiteral(u"序号：") + r.number;
    if (!r.remark.isEmpty()) tip += QStringLiteral(u"\n备注：") + r.remark;
    return tip;
}

bool TrendChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowAt(help->pos());
        if (row >= 0)
            QToolTip::showText(help->globalPos(), rowTip(row), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

namespace {

// A run with more rows than the plot has columns of pixels. Each column
// shows the band its rows span, from their lowest to their highest point,
// joined to the column before by that column's last point: the same marks
// as the line through every row, filled as one rectangle a column (a line
// through thousands of points that double back on each other is the
// slowest thing a raster engine can be asked to fill).
void drawBandOf(QPainter& painter, const std::vector<QPointF>& points, const QColor& colour) {
    const qreal half = kLineWidth / 2;
    qreal column = std::numeric_limits<qreal>::quiet_NaN();
    qreal top = 0, bottom = 0, last = 0;
    bool joined = false;
    const auto flush = [&] {
        if (std::isnan(column)) return;
        const QPointF from(column - half + 0.5, std::floor(top - half));
        const QPointF to(column + half + 0.5, std::ceil(bottom + half));
        painter.fillRect(QRectF(from, to).toAlignedRect(), colour);
    };
    for (const QPointF& p : points) {
        const qreal x = std::floor(p.x());
        if (x != column) {
            flush();
            column = x;
            top = bottom = p.y();
            if (joined) {
                top = std::min(top, last);
                bottom = std::max(bottom, last);
            }
        } else {
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        last = p.y();
        joined = true;
    }
    flush();
}

}  // namespace

void TrendChart::drawBand(QPainter& painter, const Layout& layout,
                          const std::vector<TrendPoint>& run, const QColor& colour) const {
    std::vector<QPointF> points;
    points.reserve(run.size());
    for (const TrendPoint& p : run) points.push_back(layout.map(p.row, p.value));
    const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawBandOf(painter, points, colour);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
}

void TrendChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw(painter, size());
}

QImage TrendChart::image(QSize size) const {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    draw(painter, size);
    return image;
}

bool TrendChart::saveImage(const QString& path) const {
    const QSize at = size().isEmpty() ? sizeHint() : size();
    return image(at).save(path, "PNG");
}

void TrendChart::draw(QPainter& painter, QSize size) const {
    const Layout layout = layoutFor(size);
    const QRectF& plot = layout.plot;
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setFont(layout.font);
    // Whole-pixel lines unsmoothed, data lines smoothed: the same choice
    // on every platform. Texts are smoothed wherever the face allows.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const auto snap = [](qreal v) { return std::floor(v); };

    // y: grid lines, labels and the unit above them.
    for (std::int64_t i = layout.y.first; i <= layout.y.last; ++i) {
        const qreal y = snap(layout.map(0, layout.y.value(i)).y());
        if (i != 0) {
            painter.setPen(QPen(kGridColour, 1));
            painter.drawLine(QLineF(plot.left(), y, plot.right(), y));
        }
        painter.setPen(QPen(kFrameColour, 1));
        painter.drawLine(QLineF(plot.left() - kTickLength, y, plot.left(), y));
        painter.setPen(kTextColour);
        painter.drawText(
            QRectF(kOuterMargin, y - layout.lineHeight, layout.unit.width(), 2 * layout.lineHeight),
            Qt::AlignRight | Qt::AlignVCenter, layout.y.label(i));
    }
    painter.setPen(kTextColour);
    painter.drawText(layout.unit, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral(u"元"));

    // x: ticks and labels at the rows' positions (1 = the first row).
    for (std::int64_t i = layout.x.first; i <= layout.x.last; ++i) {
        const double position = layout.x.value(i);
        if (position < 1 || position > layout.rowCount) continue;
        const qreal x = snap(layout.map(position - 1, 0).x());
        painter.setPen(QPen(kFrameColour, 1));
        painter.drawLine(QLineF(x, plot.bottom(), x, plot.bottom() + kTickLength));
        painter.setPen(kTextColour);
        painter.drawText(
            QRectF(x - 50, plot.bottom() + kTickLength + kLabelGap / 2, 100, layout.lineHeight),
            Qt::AlignHCenter | Qt::AlignTop, layout.x.label(i));
    }

    painter.setPen(QPen(kFrameColour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRectF(snap(plot.left()), snap(plot.top()), snap(plot.width()), snap(plot.height())));
    painter.setPen(QPen(kZeroColour, 1));
    const qreal zero = snap(layout.map(0, 0).y());
    painter.drawLine(QLineF(plot.left(), zero, plot.right(), zero));
    painter.setPen(QPen(kResetColour, 1, Qt::DashLine));
    for (const int row : plot_.resetRows) {
        const qreal x = snap(layout.map(row, 0).x());
        painter.drawLine(QLineF(x, plot.top() + 1, x, plot.bottom() - 1));
    }

    // The lines, with their points where the rows stand apart.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(plot.adjusted(-kMarkerRadius, -kMarkerRadius, kMarkerRadius, kMarkerRadius)
                            .toAlignedRect());
    const bool markers = plot.width() / layout.rowCount >= kMarkerSpacing;
    for (const TrendLine& line : plot_.lines) {
        const QColor colour = seatColour(line.seat);
        for (const auto& run : line.runs) {
            if (qreal(run.size()) > plot.width()) {
                drawBand(painter, layout, run, colour);
                continue;
            }
            const QPolygonF points = layout.polyline(run);
            painter.setPen(QPen(colour, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
            painter.setBrush(Qt::NoBrush);
            // In pieces: one long line that crosses itself fills far slower.
            for (qsizetype i = 0; i + 1 < points.size(); i += kPiecePoints)
                painter.drawPolyline(points.data() + i,
                                     int(std::min(kPiecePoints + 1, points.size() - i)));
            if (markers || points.size() == 1) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(colour);
                for (const QPointF& p : points)
                    painter.drawEllipse(p, kMarkerRadius, kMarkerRadius);
            }
        }
    }
    painter.setClipping(false);

    for (const Layout::LegendEntry& entry : layout.legend) {
        const QColor colour = seatColour(plot_.lines[entry.line].seat);
        const QPointF middle = entry.swatch.center();
        painter.setPen(QPen(colour, kLineWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QLineF(entry.swatch.left(), middle.y(), entry.swatch.right(), middle.y()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(middle, kMarkerRadius + 0.5, kMarkerRadius + 0.5);
        painter.setPen(kTextColour);
        painter.drawText(entry.text, Qt::AlignLeft | Qt::AlignVCenter,
                         data_.seats[entry.line].label);
    }
}

}  // namespace suanpan
