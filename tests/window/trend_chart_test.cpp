// The trend chart: its axis steps, the lines it makes of an evening's rows,
// and the pixels it draws for a fixed evening.
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>

#include "book/trend_chart.hpp"

using suanpan::AxisSteps;
using suanpan::TrendChart;
using suanpan::TrendData;
using suanpan::TrendPoint;
using suanpan::TrendRow;

namespace {

constexpr auto kNone = std::nullopt;

TrendRow row(const char16_t* number, const char16_t* remark,
             std::array<std::optional<double>, 4> balances) {
    return {QString::fromUtf16(number), QString::fromUtf16(remark), false, balances};
}

// An evening of four seats: four hands, a reset, a hand, a hand of two
// players, a hand of four again.
TrendData evening() {
    TrendData data;
    data.rows = {
        row(u"1", u"甲方胡06胡,每人出:0.5元,共收:1.5元", {1.5, -0.5, -0.5, -0.5}),
        row(u"2", u"丙方胡06胡,每人出:0.5元,共收:1.5元", {1, -1, 1, -1}),
        row(u"3", u"乙方胡09胡,每人出:1元,共收:3元", {0, 2, 0, -2}),
        row(u"4", u"丁方胡12胡,每人出:1.5元,共收:4.5元", {-1.5, 0.5, -1.5, 2.5}),
        {u"0"_qs, u"重新计数！"_qs, true, {0.0, 0.0, 0.0, 0.0}},
        row(u"6", u"乙方胡09胡,每人出:1元,共收:3元", {-1, 3, -1, -1}),
        row(u"7", u"甲方胡09胡,每人出:1元,共收:1元", {0, 2, kNone, kNone}),
        row(u"8", u"丁方胡06胡,每人出:0.5元,共收:1.5元", {-0.5, 1.5, -0.5, 1.5}),
    };
    data.seats = {
        {1, u"甲方（老王）"_qs}, {2, u"乙方"_qs}, {3, u"丙方（小李）"_qs}, {4, u"丁方"_qs}};
    return data;
}

bool near(QRgb a, QColor b, int tolerance) {
    return std::abs(qRed(a) - b.red()) <= tolerance &&
           std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Whether a pixel within `radius` of `at` has the colour `c`.
bool colourNear(const QImage& image, QPointF at, QColor c, int radius = 2, int tolerance = 10) {
    const int x0 = int(std::floor(at.x())), y0 = int(std::floor(at.y()));
    for (int y = y0 - radius; y <= y0 + radius; ++y)
        for (int x = x0 - radius; x <= x0 + radius; ++x)
            if (image.valid(x, y) && near(image.pixel(x, y), c, tolerance)) return true;
    return false;
}

int countInRect(const QImage& image, QRect rect, const std::function<bool(QRgb)>& test) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.valid(x, y) && test(image.pixel(x, y))) ++count;
    return count;
}

}  // namespace

class TrendChartTest : public QObject {
    Q_OBJECT
private slots:
    void niceSteps_data();
    void niceSteps();
    void niceStepsCoverEveryRange();
    void stepLabelsAreExactDecimals();
    void linesBreakAtResetRowsAndGaps();
    void renderedEvening();
    void aLongEveningKeepsItsPeaks();
    void pointingAtAPointTellsItsRow();
    void savesThePicture();
};

void TrendChartTest::niceSteps_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("maxIntervals");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<AxisSteps>("steps");
    QTest::newRow("0 to 10 in 5") << 0.0 << 10.0 << 5 << false << AxisSteps{0, 5, 2, 0};
    QTest::newRow("0 to 10 in 10") << 0.0 << 10.0 << 10 << false << AxisSteps{0, 10, 1, 0};
    QTest::newRow("-3.5 to 12") << -3.5 << 12.0 << 6 << false << AxisSteps{-1, 3, 5, 0};
    QTest::newRow("-2 to 3") << -2.0 << 3.0 << 8 << false << AxisSteps{-2, 3, 1, 0};
    QTest::newRow("cents, zero not spanned")
        << 0.01 << 0.07 << 6 << false << AxisSteps{1, 7, 1, -2};
    QTest::newRow("all zero") << 0.0 << 0.0 << 6 << false << AxisSteps{-2, 2, 5, -1};
    QTest::newRow("one value") << 8.0 << 8.0 << 4 << false << AxisSteps{2, 6, 2, 0};
    QTest::newRow("reversed") << 10.0 << 0.0 << 5 << false << AxisSteps{0, 5, 2, 0};
    QTest::newRow("rows 1 to 10000") << 1.0 << 10000.0 << 6 << true << AxisSteps{0, 5, 2, 3};
    QTest::newRow("rows 1 to 3, whole") << 1.0 << 3.0 << 10 << true << AxisSteps{1, 3, 1, 0};
    QTest::newRow("largest single") << -3.40282e38 << 0.0 << 6 << false << AxisSteps{-4, 0, 1, 38};
    QTest::newRow("largest doubles, in two intervals at least")
        << -1.7e308 << 1.7e308 << 1 << false << AxisSteps{-1, 1, 1, 300};
    QTest::newRow("least double") << 0.0 << 5e-324 << 20 << false << AxisSteps{0, 1, 1, -300};
    QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << 1.0 << 6 << false
                              << AxisSteps{0, 1, 1, 0};
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0 << 6 << false
                                  << AxisSteps{0, 1, 1, 0};
}

void TrendChartTest::niceSteps() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, maxIntervals);
    QFETCH(bool, whole);
    QFETCH(AxisSteps, steps);
    const AxisSteps got = suanpan::niceSteps(low, high, maxIntervals, whole);
    QCOMPARE(got.first, steps.first);
    QCOMPARE(got.last, steps.last);
    QCOMPARE(got.mantissa, steps.mantissa);
    QCOMPARE(got.exponent, steps.exponent);
}

// Ranges of every scale and place: the ticks cover the range in at most the
// intervals asked for, zero is a tick when the range spans it, and the next
// rounder step below would need more intervals.
void TrendChartTest::niceStepsCoverEveryRange() {
    const double lows[] = {-123456.7, -3.5, -0.35, -0.001, 0, 0.02, 7, 1e6};
    const double widths[] = {0.003, 0.35, 1, 4.5, 12.5, 999, 1.5e7};
    for (const double low : lows)
        for (const double width : widths)
            for (int maxIntervals = 2; maxIntervals <= 12; ++maxIntervals) {
                const double high = low + width;
                const AxisSteps s = suanpan::niceSteps(low, high, maxIntervals);
                const QString what =
                    QStringLiteral("%1..%2 in %3").arg(low).arg(high).arg(maxIntervals);
                const double slack = 1e-9 * s.step();
                QVERIFY2(s.low() <= low + slack && s.high() >= high - slack, qPrintable(what));
                QVERIFY2(s.last - s.first <= maxIntervals, qPrintable(what));
                QVERIFY2(s.mantissa == 1 || s.mantissa == 2 || s.mantissa == 5, qPrintable(what));
                if (low <= 0 && high >= 0) QVERIFY2(s.first <= 0 && s.last >= 0, qPrintable(what));
                AxisSteps smaller = s;
                smaller.mantissa = s.mantissa == 5 ? 2 : s.mantissa == 2 ? 1 : 5;
                smaller.exponent = s.mantissa == 1 ? s.exponent - 1 : s.exponent;
                const double step = smaller.step();
                QVERIFY2(
                    std::ceil(high / step - 1e-9) - std::floor(low / step + 1e-9) > maxIntervals,
                    qPrintable(what));
            }
}

void TrendChartTest::stepLabelsAreExactDecimals() {
    const AxisSteps tenths{-3, 3, 1, -1};
    QCOMPARE(tenths.label(3), u"0.3"_qs);
    QCOMPARE(tenths.label(-3), u"-0.3"_qs);
    QCOMPARE(tenths.label(0), u"0"_qs);
    QCOMPARE((AxisSteps{0, 7, 5, -2}).label(7), u"0.35"_qs);
    QCOMPARE((AxisSteps{0, 5, 2, 3}).label(5), u"10000"_qs);
    QCOMPARE((AxisSteps{-4, 0, 1, 38}).label(-4), u"-4e+038"_qs);
}

void TrendChartTest::linesBreakAtResetRowsAndGaps() {
    TrendData data = evening();
    // A value that is not finite is no point either.
    data.rows[1].balances[1] = std::numeric_limits<double>::quiet_NaN();
    data.rows[5].balances[1] = std::numeric_limits<double>::infinity();
    const suanpan::TrendPlot plot = suanpan::plotOf(data);
    using Runs = std::vector<std::vector<TrendPoint>>;
    QCOMPARE(plot.lines.size(), std::size_t(4));
    QCOMPARE(plot.lines[0].seat, 1);
    QCOMPARE(plot.lines[0].runs,
             (Runs{{{0, 1.5}, {1, 1}, {2, 0}, {3, -1.5}}, {{4, 0}, {5, -1}, {6, 0}, {7, -0.5}}}));
    QCOMPARE(plot.lines[1].runs,
             (Runs{{{0, -0.5}}, {{2, 2}, {3, 0.5}}, {{4, 0}}, {{6, 2}, {7, 1.5}}}));
    QCOMPARE(plot.lines[2].runs,
             (Runs{{{0, -0.5}, {1, 1}, {2, 0}, {3, -1.5}}, {{4, 0}, {5, -1}}, {{7, -0.5}}}));
    QCOMPARE(plot.lines[3].seat, 4);
    QCOMPARE(plot.resetRows, std::vector<int>{4});
    QCOMPARE(plot.low, -2.0);
    QCOMPARE(plot.high, 2.5);

    // Seats not in play have no line; a reset row starts at zero whatever
    // its cells hold.
    data.seats = {{2, u"乙方"_qs}};
    data.rows[4].balances = {kNone, kNone, kNone, kNone};
    const suanpan::TrendPlot two = suanpan::plotOf(data);
    QCOMPARE(two.lines.size(), std::size_t(1));
    QCOMPARE(two.lines[0].seat, 2);
    QCOMPARE(two.lines[0].runs[2], (std::vector<TrendPoint>{{4, 0}}));
    QCOMPARE(two.low, -0.5);
    QCOMPARE(two.high, 2.0);
}

void TrendChartTest::renderedEvening() {
    TrendChart chart;
    chart.setData(evening());
    chart.resize(640, 400);
    const QImage image = chart.image(chart.size());
    QCOMPARE(image.size(), QSize(640, 400));
    // Left in the working folder, to be looked at.
    image.save(u"trend_chart_evening.png"_qs);
    const QRectF plot = chart.plotArea();
    const auto mid = [&chart](int row, double a, double b) {
        return (chart.pointAt(row, a) + chart.pointAt(row + 1, b)) / 2;
    };

    // Each seat's colour where its line runs alone.
    QVERIFY(colourNear(image, mid(0, 1.5, 1), suanpan::seatColour(1)));
    QVERIFY(colourNear(image, mid(2, 2, 0.5), suanpan::seatColour(2)));
    QVERIFY(colourNear(image, mid(0, -0.5, 1), suanpan::seatColour(3)));
    QVERIFY(colourNear(image, mid(2, -2, 2.5), suanpan::seatColour(4)));
    QVERIFY(colourNear(image, mid(4, 0, 3), suanpan::seatColour(2)));
    // The colours are the documented ones.
    QCOMPARE(suanpan::seatColour(1), QColor(0x00, 0x72, 0xB2));
    QCOMPARE(suanpan::seatColour(4), QColor(0xCC, 0x79, 0xA7));

    // A line that crosses a column of three pixels covers some of them
    // wholly, in its own colour; the edges it smooths take any colour between.
    const auto anySeatColour = [](QRgb p) {
        for (int seat = 1; seat <= 4; ++seat)
            if (near(p, suanpan::seatColour(seat), 16)) return true;
        return false;
    };
    const auto column = [&plot](qreal x) {
        return QRect(int(std::floor(x)) - 1, int(plot.top()) + 1, 3, int(plot.height()) - 2);
    };
    // No line joins the row before a reset row to it...
    const qreal beforeReset = mid(3, 0, 0).x();
    QCOMPARE(countInRect(image, column(beforeReset), anySeatColour), 0);
    // ... nor 丙方's and 丁方's across the row they sit out.
    const auto seat34 = [](QRgb p) {
        return near(p, suanpan::seatColour(3), 16) || near(p, suanpan::seatColour(4), 16);
    };
    QCOMPARE(countInRect(image, column(mid(5, 0, 0).x()), seat34), 0);
    QCOMPARE(countInRect(image, column(mid(6, 0, 0).x()), seat34), 0);
    QVERIFY(countInRect(image, column(mid(6, 0, 0).x()), anySeatColour) > 0);

    // The zero line crosses there, dark; the grid line at 1 light.
    QVERIFY(colourNear(image, QPointF(beforeReset, chart.pointAt(0, 0).y()),
                       QColor(0x40, 0x40, 0x40), 1, 0));
    QVERIFY(colourNear(image, QPointF(beforeReset, chart.pointAt(0, 1).y()),
                       QColor(0xE4, 0xE4, 0xE4), 1, 0));
    QVERIFY(!colourNear(image, QPointF(beforeReset, chart.pointAt(0, 0.5).y()),
                        QColor(0xE4, 0xE4, 0xE4), 1, 0));

    // The reset row's marker: a dashed grey line from top to bottom, away
    // from the lines that meet at its zero.
    const QPointF reset = chart.pointAt(4, 0);
    const auto grey = [](QRgb p) { return near(p, QColor(0x80, 0x80, 0x80), 0); };
    const auto white = [](QRgb p) { return p == qRgb(255, 255, 255); };
    const QRect upper(int(std::floor(reset.x())) - 1, int(plot.top()) + 2, 3,
                      int(reset.y() - plot.top()) - 12);
    const QRect lower(upper.left(), int(reset.y()) + 12, 3, int(plot.bottom() - reset.y()) - 14);
    for (const QRect& part : {upper, lower}) {
        const int dashes = countInRect(image, part, grey);
        QVERIFY2(dashes > part.height() / 3 && dashes < part.height(),
                 qPrintable(QString::number(dashes)));
        QVERIFY(countInRect(image, part, white) > part.height() / 6);
    }
    QCOMPARE(countInRect(image, column(mid(0, 0, 0).x()), grey), 0);

    // The legend above the plot names every seat in its colour; the labels
    // of the axes are drawn left of and under it.
    for (int seat = 1; seat <= 4; ++seat) {
        const QRect legend(0, 0, image.width(), int(plot.top()) - 1);
        QVERIFY2(countInRect(image, legend,
                             [seat](QRgb p) { return near(p, suanpan::seatColour(seat), 0); }) > 20,
                 qPrintable(QString::number(seat)));
    }
    const auto dark = [](QRgb p) { return qGray(p) < 160; };
    QVERIFY(countInRect(image, QRect(0, int(plot.top()), int(plot.left()) - 5, int(plot.height())),
                        dark) > 20);
    QVERIFY(countInRect(image,
                        QRect(int(plot.left()), int(plot.bottom()) + 5, int(plot.width()), 30),
                        dark) > 20);
}

// Many rows to a column of pixels: the chart draws a few points of each
// column, and a peak of one row among thousands still shows.
void TrendChartTest::aLongEveningKeepsItsPeaks() {
    TrendData data;
    data.seats = {{1, u"甲方"_qs}, {2, u"乙方"_qs}};
    for (int r = 0; r < 10000; ++r) {
        const double wave = (r % 7) * 0.25;
        data.rows.push_back(row(u"", u"", {wave, -wave, kNone, kNone}));
    }
    data.rows[3001].balances = {20.0, -20.0, kNone, kNone};
    data.rows[7002].balances = {-20.0, 20.0, kNone, kNone};
    TrendChart chart;
    chart.setData(data);
    chart.resize(640, 400);
    const QImage image = chart.image(chart.size());
    // The peaks' tips (inside the line's width from where the row's point is).
    QVERIFY(colourNear(image, chart.pointAt(3001, 19.8), suanpan::seatColour(1), 1, 16));
    QVERIFY(colourNear(image, chart.pointAt(3001, -19.8), suanpan::seatColour(2), 1, 16));
    QVERIFY(colourNear(image, chart.pointAt(7002, 19.8), suanpan::seatColour(2), 1, 16));
    QVERIFY(colourNear(image, chart.pointAt(7002, -19.8), suanpan::seatColour(1), 1, 16));
    // The rest stays near zero.
    QVERIFY(!colourNear(image, chart.pointAt(5000, 10), suanpan::seatColour(1), 3, 60));
}

void TrendChartTest::pointingAtAPointTellsItsRow() {
    TrendChart chart;
    chart.setData(evening());
    chart.resize(640, 400);
    QCOMPARE(chart.rowAt(chart.pointAt(2, 0) + QPointF(2, -1)), 2);
    QCOMPARE(chart.rowAt(chart.pointAt(5, 3) + QPointF(-3, 3)), 5);
    QCOMPARE(chart.rowAt((chart.pointAt(2, 0) + chart.pointAt(3, 0)) / 2), -1);
    QCOMPARE(chart.rowAt(chart.pointAt(1, 2.5)), -1);
    QCOMPARE(chart.rowTip(0), u"序号：1\n备注：甲方胡06胡,每人出:0.5元,共收:1.5元"_qs);
    QCOMPARE(chart.rowTip(chart.rowAt(chart.pointAt(4, 0))), u"序号：0\n备注：重新计数！"_qs);
    // A larger chart puts the points elsewhere, and finds them there.
    chart.resize(900, 500);
    QCOMPARE(chart.rowAt(chart.pointAt(7, 1.5)), 7);
}

void TrendChartTest::savesThePicture() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TrendChart chart;
    chart.setData(evening());
    chart.resize(500, 300);
    const QString path = dir.filePath(u"走势图.png"_qs);
    QVERIFY(chart.saveImage(path));
    QImage saved(path, "PNG");
    QCOMPARE(saved.size(), QSize(500, 300));
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), chart.image(QSize(500, 300)));
    QVERIFY(!chart.saveImage(dir.filePath(u"no such folder/走势图.png"_qs)));
}

QTEST_MAIN(TrendChartTest)
#include "trend_chart_test.moc"
