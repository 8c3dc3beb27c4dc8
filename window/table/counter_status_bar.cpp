/*
 * Builds the status bar's eleven sunken labels and places them by hand at fixed right edges,
 * stretching the last to the bar's end. Caption parts keep their GBK text in captions_, while
 * counter parts read and write the evening's counters, so the same counter shows in every bar on
 * that evening. A counter change reaches its label only through the evening's counterChanged
 * signal, which calls showPart. Labels are placed again on every resize and font change.
 */
#include "counter_status_bar.hpp"

#include <QEvent>
#include <QLabel>

#include "text/gbk.hpp"

namespace suanpan {

namespace {

// Right edges of parts 0 to 9; part 10 takes the rest of the bar.
constexpr int kRightEdges[CounterStatusBar::kPartCount - 1] = {65,  110, 200, 245, 335,
                                                               380, 470, 515, 605, 650};
// Each counter part's entry here is empty and is never shown, because partText reads those parts
// from the evening instead.
const char16_t* const kInitialTexts[CounterStatusBar::kPartCount] = {
    u" 总数",     u"", u"手 甲方胡", u"", u"手 乙方胡", u"",
    u"手 丙方胡", u"", u"手 丁方胡", u"", u"手"};

constexpr int kGap = 2;     // between two parts' borders
constexpr int kMargin = 2;  // above and below the parts

}  // namespace

// The bar owns its evening; ownEvening_ is declared before evening_, so the reference binds to an
// evening that already exists.
CounterStatusBar::CounterStatusBar(QWidget* parent)
    : QStatusBar(parent), ownEvening_(std::make_unique<Evening>()), evening_(*ownEvening_) {
    setUp();
}

// The evening is borrowed and must outlive the bar, which keeps a reference to it and a connection
// to its signal.
CounterStatusBar::CounterStatusBar(Evening& evening, QWidget* parent)
    : QStatusBar(parent), evening_(evening) {
    setUp();
}

CounterStatusBar::~CounterStatusBar() = default;

void CounterStatusBar::setUp() {
    setSizeGripEnabled(false);
    for (int i = 0; i < kPartCount; ++i) {
        // Captions are kept as GBK like the counters, so partText returns one encoding for every
        // part, and each label converts it back to show it.
        captions_[std::size_t(i)] = toGbk(QStringView(kInitialTexts[i]));
        auto* label = new QLabel(fromGbk(partText(i)), this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setTextFormat(Qt::PlainText);
        label->setIndent(1);
        labels_[std::size_t(i)] = label;
    }
    connect(&evening_, &Evening::counterChanged, this, &CounterStatusBar::showPart);
    placeParts();
}

void CounterStatusBar::showPart(int part) {
    // Out-of-range part numbers from the signal are dropped rather than indexing past labels_.
    if (part < 0 || part >= kPartCount) return;
    labels_[std::size_t(part)]->setText(fromGbk(partText(part)));
}

const std::string& CounterStatusBar::partText(int part) const {
    static const std::string empty;
    if (part < 0 || part >= kPartCount) return empty;
    if (isCounterPart(part)) return evening_.counter(part);
    return captions_[std::size_t(part)];
}

void CounterStatusBar::setPartText(int part, std::string text) {
    if (part < 0 || part >= kPartCount) return;
    if (isCounterPart(part)) {
        evening_.setCounter(part, std::move(text));  // shown through counterChanged
        return;
    }
    captions_[std::size_t(part)] = std::move(text);
    showPart(part);
}

QLabel* CounterStatusBar::partLabel(int part) const {
    if (part < 0 || part >= kPartCount) return nullptr;
    return labels_[std::size_t(part)];
}

int CounterStatusBar::partRightEdge(int part) const {
    if (part < 0 || part >= kPartCount) return -1;
    // Part 0 ends at 65 and part 9 at 650, while part 10 ends at the bar's current width.
    return part < kPartCount - 1 ? kRightEdges[part] : width();
}

QSize CounterStatusBar::sizeHint() const {
    // One line of the bar's font inside a part's border, with a margin.
    const int height = fontMetrics().height() + 2 * 1 + 2 * kMargin + 2;
    return {kRightEdges[kPartCount - 2] + 40, height};
}

QSize CounterStatusBar::minimumSizeHint() const { return sizeHint(); }

void CounterStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    placeParts();
}

void CounterStatusBar::changeEvent(QEvent* event) {
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The size hint depends on the font's height, so the layout must ask for it again.
        updateGeometry();
        placeParts();
    }
}

void CounterStatusBar::placeParts() {
    int left = 0;
    const int h = height() - 2 * kMargin;
    for (int i = 0; i < kPartCount; ++i) {
        const int right = partRightEdge(i);
        // Part 0 spans 0 to 65 at width 63, and part 1 spans 65 to 110 at width 43; on a bar
        // narrower than 652 pixels the last part's width is held at 0 instead of going negative.
        const int w = std::max(0, right - left - kGap);
        labels_[std::size_t(i)]->setGeometry(left, kMargin, w, h);
        left = right;
    }
}

}  // namespace suanpan
