/*
 * Builds and runs the modal box behind showMessage. The style bits choose a button set with its
 * Escape answer (buttonSet) and an optional icon (iconPixmap). MessageDialog lays the icon and
 * text on a light panel above a band of buttons, all sized in dialog units of the dialog font on
 * the active window's screen. A button stores its result and accepts; Escape and the close box go
 * through reject, which closes only when the set has an Escape answer. showMessage runs the dialog
 * on the stack and returns the stored result.
 */
#include "message_box.hpp"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>
#include <vector>

#include "dialog_units.hpp"
#include "fonts.hpp"
#include "message_icon.hpp"
#include "modal_reach.hpp"

namespace suanpan {

namespace {

namespace ms = message_style;

// caption points at a string literal, so it stays valid after buttonSet returns.
struct ButtonChoice {
    const char16_t* caption;
    MessageResult result;
};

struct ButtonSet {
    std::vector<ButtonChoice> buttons;
    // What Escape and the close box answer; none: both do nothing.
    std::optional<MessageResult> escape;
};

ButtonSet buttonSet(unsigned style) {
    using R = MessageResult;
    const ButtonChoice ok{u"确定", R::OK}, cancel{u"取消", R::Cancel}, abort{u"中止", R::Abort},
        retry{u"重试", R::Retry}, ignore{u"忽略", R::Ignore}, yes{u"是", R::Yes}, no{u"否", R::No};
    // Only the low four bits count: kOkCancel | kIconQuestion is 0x21, and 0x21 & 0xF = 1 picks
    // OK/Cancel. Values 7 to 15 fall to the lone OK button.
    switch (style & ms::kButtonSetMask) {
        case ms::kOkCancel: return {{ok, cancel}, R::Cancel};
        case ms::kAbortRetryIgnore: return {{abort, retry, ignore}, std::nullopt};
        case ms::kYesNoCancel: return {{yes, no, cancel}, R::Cancel};
        case ms::kYesNo: return {{yes, no}, std::nullopt};
        case ms::kRetryCancel: return {{retry, cancel}, R::Cancel};
        case ms::kCancelTryContinue:
            // Try Again and Continue have no answer of their own among the
            // results: like any button outside them, they answer OK.
            return {{cancel, {u"重试", R::OK}, {u"继续", R::OK}}, R::Cancel};
        default: return {{ok}, R::OK};
    }
}

// Icon bits 0x50 to 0xF0 match no case and show no icon.
std::optional<QStyle::StandardPixmap> iconPixmap(unsigned style) {
    switch (style & ms::kIconMask) {
        case ms::kIconStop: return QStyle::SP_MessageBoxCritical;
        case ms::kIconQuestion: return QStyle::SP_MessageBoxQuestion;
        case ms::kIconExclamation: return QStyle::SP_MessageBoxWarning;
        case ms::kIconInformation: return QStyle::SP_MessageBoxInformation;
        default: return std::nullopt;
    }
}

// Sizes of the box in dialog units.
constexpr QSize kButtonSize{50, 14};
// The widest the message may wrap to, in quarters of the average letter width.
constexpr int kMaxTextWidth = 278;
constexpr int kMargin = 10;
constexpr int kGap = 6;

// The screen the user is working on: that of the active window, if any.
const QScreen* workingScreen() {
    if (const QWidget* active = QApplication::activeWindow()) return active->screen();
    return nullptr;
}

class MessageDialog final : public QDialog {
public:
    MessageDialog(const QString& text, unsigned style, const QString& title)
        : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint),
          set_(buttonSet(style)),
          screen_(workingScreen()) {
        setObjectName(QStringLiteral("messageBox"));
        // CustomizeWindowHint drops the default title-bar buttons, so the close box appears only
        // for a set that Escape can answer.
        if (set_.escape) setWindowFlag(Qt::WindowCloseButtonHint, true);
        setWindowModality(Qt::ApplicationModal);
        setWindowTitle(title.isEmpty() ? QStringLiteral(u"信息：") : title);
        setFont(dialogFont(screen_));
        const DialogBaseUnits units = dialogBaseUnits(font());
        // With a letter width of 6 and a height of 12: marginX = 10 × 6 ÷ 4 = 15, marginY = 10 ×
        // 12 ÷ 8 = 15, gapX = 6 × 6 ÷ 4 = 9.
        const int marginX = mulDiv(kMargin, units.horizontal, 4);
        const int marginY = mulDiv(kMargin, units.vertical, 8);
        const int gapX = mulDiv(kGap, units.horizontal, 4);

        // The message on the light upper panel, the buttons on the band below.
        auto* panel = new QWidget(this);
        panel->setBackgroundRole(QPalette::Base);
        panel->setAutoFillBackground(true);
        auto* panelLayout = new QHBoxLayout(panel);
        panelLayout->setContentsMargins(marginX, marginY, marginX, marginY);
        panelLayout->setSpacing(gapX);
        if (const auto pixmap = iconPixmap(style)) {
            const int side = this->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
            auto* icon = new QLabel(panel);
            icon->setObjectName(QStringLiteral("messageIcon"));
            icon->setPixmap(messageIconPicture(*this->style(), *pixmap, side));
            icon->setFixedSize(side, side);
            panelLayout->addWidget(icon, 0, Qt::AlignTop);
        }
        auto* message = new QLabel(panel);
        message->setObjectName(QStringLiteral("messageText"));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setText(text);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The height of 1 << 20 leaves the wrap unbounded downward, so the box is the full wrapped
        // text. Fixing the label at that size keeps the layout from wrapping it again at another
        // width. At a letter width of 6, lines wrap at 278 × 6 ÷ 4 = 417 pixels.
        const QRect textBox = QFontMetrics(font()).boundingRect(
            QRect(0, 0, mulDiv(kMaxTextWidth, units.horizontal, 4), 1 << 20),
            Qt::TextWordWrap | Qt::TextExpandTabs, text);
        message->setFixedSize(textBox.size());
        panelLayout->addWidget(message, 0, Qt::AlignVCenter);
        panelLayout->addStretch(1);

        auto* band = new QHBoxLayout;
        band->setContentsMargins(marginX, marginY / 2, marginX, marginY / 2);
        band->setSpacing(gapX);
        band->addStretch(1);
        const QSize buttonSize = toPixels(units, kButtonSize);
        // kDefaultButton3 (0x200) gives index 2. In a two-button set that is past the end, so the
        // first button becomes the default.
        const unsigned defaultIndex = (style & ms::kDefaultButtonMask) >> 8;
        for (const ButtonChoice& choice : set_.buttons) {
            auto* button = new QPushButton(QString::fromUtf16(choice.caption), this);
            button->setMinimumSize(buttonSize);
            // The result is captured by value, one per button, and stored before accept ends exec.
            connect(button, &QPushButton::clicked, this, [this, result = choice.result] {
                result_ = result;
                accept();
            });
            band->addWidget(button);
            buttons_.push_back(button);
        }
        // Every set from buttonSet has at least one button, so buttons_[0] exists.
        defaultButton_ = defaultIndex < buttons_.size() ? buttons_[defaultIndex] : buttons_[0];
        defaultButton_->setDefault(true);

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(panel);
        layout->addLayout(band);
        // The dialog is fixed at its layout's size, so the wrapped text decides its size, not the
        // user.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        centreAgainWhenFramed(*this, screen_);
        keepWithinReach(*this);
    }

    MessageResult result() const { return result_; }

    // Escape and the close box both land here. The answer is stored before QDialog::reject so that
    // showMessage reads it after exec returns.
    void reject() override {
        if (!set_.escape) return;  // no way out but a button
        result_ = *set_.escape;
        QDialog::reject();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        // A show that comes from the window system, such as a restore, neither re-centres the box
        // nor moves the focus.
        if (event->spontaneous()) return;
        centreInWorkArea(*this, screen_);
        defaultButton_->setFocus(Qt::OtherFocusReason);
    }

private:
    ButtonSet set_;
    const QScreen* screen_;
    std::vector<QPushButton*> buttons_;
    QPushButton* defaultButton_ = nullptr;
    MessageResult result_ = MessageResult::OK;
};

}  // namespace

MessageResult showMessage(const QString& text, unsigned style, const QString& title) {
    // The box lives on the stack: exec runs its own event loop until a button or reject closes it,
    // and the result is read before the box is destroyed.
    MessageDialog box(text, style, title);
    box.exec();
    return box.result();
}

}  // namespace suanpan
