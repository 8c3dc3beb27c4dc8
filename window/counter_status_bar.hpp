// The status bar at the bottom of the window: eleven sunken parts of fixed
// widths holding the hand and win counters and their captions.
#pragma once

#include <QStatusBar>
#include <array>
#include <string>

class QLabel;

namespace suanpan {

class CounterStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kPartCount = 11;

    explicit CounterStatusBar(QWidget* parent = nullptr);

    // GBK text of a part: the last text written, else its text at creation.
    // Parts outside 0 to 10 read as empty and ignore writes.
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
    void placeParts();

    std::array<std::string, kPartCount> texts_;
    std::array<QLabel*, kPartCount> labels_{};
};

}  // namespace suanpan
