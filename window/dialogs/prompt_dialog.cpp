/*
 * Builds and runs the modal prompt for one whole number: promptInteger makes a PromptDialog, runs
 * it with exec, and on OK reads the box's text through parsePromptInteger. The label, box and two
 * buttons are placed in dialog units turned into pixels from the dialog's font, so the whole
 * layout follows the font picked for the owner's screen. The dialog is centred when built and
 * again on each show the program itself makes, and keepWithinReach keeps it active and unminimised
 * while it is modal.
 */
#include "prompt_dialog.hpp"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <limits>

#include "dialog_units.hpp"
#include "fonts.hpp"
#include "modal_reach.hpp"
#include "text/typed_input.hpp"

namespace suanpan {

namespace {

// The prompt's layout in dialog units.
constexpr QSize kDialogSize{252, 92};
constexpr QRect kPromptTextPlace{12, 11, 229, 27};
constexpr QRect kEditPlace{7, 45, 238, 12};
constexpr QRect kOkPlace{63, 66, 55, 19};
constexpr QRect kCancelPlace{134, 66, 55, 19};

class PromptDialog final : public QDialog {
public:
    // The dialog's parent is the owner's top-level window, not the owner itself. The flags give a
    // title bar, a system menu and a close box, and no minimise or maximise box.
    PromptDialog(QWidget* owner, const QString& prompt, const QString& title,
                 const QString& initialText)
        : QDialog(owner != nullptr ? owner->window() : nullptr,
                  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                      Qt::MSWindowsFixedSizeDialogHint) {
        setObjectName(QStringLiteral("promptDialog"));
        // Window modal blocks only the owner's window; with no owner, every other window of the
        // program is blocked.
        setWindowModality(parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
        setWindowTitle(title.isEmpty() ? QStringLiteral(u"请输入：") : title);
        // Kept for the centring in showEvent; it is null when there is no owner, and it is handed
        // on as it is.
        screen_ = parentWidget() != nullptr ? parentWidget()->screen() : nullptr;
        setFont(dialogFont(screen_));
        const DialogBaseUnits units = dialogBaseUnits(font());
        // The size comes from the base units of the font set just above, so the font must be set
        // first.
        setFixedSize(toPixels(units, kDialogSize));

        auto* promptText = new QLabel(this);
        promptText->setObjectName(QStringLiteral("promptText"));
        promptText->setTextFormat(Qt::PlainText);
        promptText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        promptText->setWordWrap(true);
        promptText->setText(prompt);
        promptText->setGeometry(toPixels(units, kPromptTextPlace));

        edit_ = new QLineEdit(this);
        // Uses the same set of characters that promptAcceptsTyped checks.
        filterTypedCharacters(*edit_, TypedCharacters::DigitsAndMinus);
        edit_->setObjectName(QStringLiteral("valueEdit"));
        edit_->setGeometry(toPixels(units, kEditPlace));
        // No length limit: the box holds the whole initial text, however long.
        edit_->setMaxLength(std::numeric_limits<int>::max());
        edit_->setText(initialText);

        auto* ok = new QPushButton(QStringLiteral(u"确认输入(&O)"), this);
        ok->setObjectName(QStringLiteral("okButton"));
        ok->setGeometry(toPixels(units, kOkPlace));
        // The default button, so Enter in the box accepts.
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);

        auto* cancel = new QPushButton(QStringLiteral(u"取消(&C)"), this);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setGeometry(toPixels(units, kCancelPlace));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

        // Tab goes from the box to OK, then to Cancel.
        setTabOrder(edit_, ok);
        setTabOrder(ok, cancel);
        centreInWorkArea(*this, screen_);
        centreAgainWhenFramed(*this, screen_);
        keepWithinReach(*this);
    }

    QString text() const { return edit_->text(); }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        // A show that the window system makes keeps the dialog's place and the box's selection;
        // only the program's own show centres the dialog and selects the text again.
        if (event->spontaneous()) return;
        // By the frame, where it is known already (see centreAgainWhenFramed).
        centreInWorkArea(*this, screen_);
        edit_->selectAll();  // the cursor ends at the end, scrolled into view
        edit_->setFocus(Qt::OtherFocusReason);
    }

private:
    QLineEdit* edit_ = nullptr;
    const QScreen* screen_ = nullptr;
};

}  // namespace

bool promptAcceptsTyped(QChar c) {
    return isTypedCharacterTaken(c, TypedCharacters::DigitsAndMinus);
}

// Example: "3000000000" is kept as 3000000000 in 32 unsigned bits, and its cast to int32 gives
// 3000000000 − 4294967296 = −1294967296.
std::int32_t parsePromptInteger(QStringView text) {
    // The low 32 bits: the digits read with 32-bit wrap-around.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(readTypedInteger(text)));
}

PromptResult promptInteger(QWidget* owner, const QString& prompt, const QString& title,
                           const QString& initialText) {
    PromptDialog dialog(owner, prompt, title, initialText);
    // Cancel, Escape and the close box all end in reject, so any result other than Accepted gives
    // {false, 0}.
    if (dialog.exec() != QDialog::Accepted) return {false, 0};
    return {true, parsePromptInteger(dialog.text())};
}

}  // namespace suanpan
