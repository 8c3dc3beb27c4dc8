// The status bar at the bottom of the window: eleven sunken parts of fixed
// widths holding an evening's hand and win counters and their captions.
#pragma once

#include <QStatusBar>
#include <array>
#include <memory>
#include <string>

#include "evening/evening.hpp"

class QLabel;

namespace suanpan {

class CounterStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kPartCount = kStatusPartCount;

    // A bar that shows an evening of its own.
    explicit CounterStatusBar(QWidget* parent = nullptr);
    CounterStatusBar(Evening& evening, QWidget* parent);
    ~CounterStatusBar() override;

    // GBK text of a part: the last text written, else its text at creation.
    // The counters' parts (1, 3, 5, 7, 9) are the evening's counters. Parts
    // outside 0 to 10 read as empty and ignore writes.
    const std::string& partText(int part) const;
    void setPartText(int part, std::string text);

    // The label showing a part, for looks and accessibility; null outside 0 to 10.
    QLabel* partLabel(int part) const;
    // Right edge of a part in the bar; the last part reaches the bar's right end.
    int partRightEdge(int part) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUp();
    void placeParts();
    void showPart(int part);

    std::unique_ptr<Evening> ownEvening_;
    Evening& evening_;
    std::array<std::string, kPartCount> captions_;
    std::array<QLabel*, kPartCount> labels_{};
};

}  // namespace suanpan
