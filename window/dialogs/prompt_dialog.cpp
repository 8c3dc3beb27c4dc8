#include "prompt_dialog.hpp"

#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <limits>

#include "dialog_units.hpp"
#include "fonts.hpp"
#include "modal_reach.hpp"

namespace suanpan {

namespace {

// The prompt's layout in dialog units.
constexpr QSize kDialogSize{252, 92};
constexpr QRect kPromptTextPlace{12, 11, 229, 27};
constexpr QRect kEditPlace{7, 45, 238, 12};
constexpr QRect kOkPlace{63, 66, 55, 19};
constexpr QRect kCancelPlace{134, 66, 55, 19};

QString keptTyped(const QString& typed) {
    QString kept;
    kept.reserve(typed.size());
    for (QChar c : typed) {
        if (promptAcceptsTyped(c)) kept += c;
    }
    return kept;
}

// The prompt's edit box: of the characters typed (keys and input-method
// commits) it keeps what promptAcceptsTyped allows. Keys held with Ctrl, Alt
// or Meta are commands, not typing, and pasted text is not typed, so the
// clipboard shortcuts and the context menu paste whatever the clipboard holds.
class IntegerEdit final : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        constexpr auto commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        const QString typed = event->text();
        if ((event->modifiers() & commandModifiers) || typed.isEmpty()) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        const QString kept = keptTyped(typed);
        if (kept == typed) {
            QLineEdit::keyPressEvent(event);
        } else if (kept.isEmpty()) {
            event->accept();  // dropped: the box stays as it was
        } else {
            QKeyEvent filtered(event->type(), event->key(), event->modifiers(),
                               event->nativeScanCode(), event->nativeVirtualKey(),
                               event->nativeModifiers(), kept, event->isAutoRepeat(),
                               quint16(kept.size()));
            QLineEdit::keyPressEvent(&filtered);
            event->setAccepted(filtered.isAccepted());
        }
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        const QString kept = keptTyped(event->commitString());
        if (kept == event->commitString()) {
            QLineEdit::inputMethodEvent(event);
            return;
        }
        QInputMethodEvent filtered(event->preeditString(), event->attributes());
        filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&filtered);
        event->setAccepted(filtered.isAccepted());
    }
};

class PromptDialog final : public QDialog {
  public:
    PromptDialog(QWidget* owner, const QString& prompt, const QString& title,
                 const QString& initialText)
        : QDialog(owner != nullptr ? owner->window() : nullptr,
                  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                      Qt::MSWindowsFixedSizeDialogHint) {
        setObjectName(QStringLiteral("promptDialog"));
        setWindowModality(parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
        setWindowTitle(title.isEmpty() ? QStringLiteral(u"请输入：") : title);
        screen_ = parentWidget() != nullptr ? parentWidget()->screen() : nullptr;
        setFont(dialogFont(screen_));
        const DialogBaseUnits units = dialogBaseUnits(font());
        setFixedSize(toPixels(units, kDialogSize));

        auto* promptText = new QLabel(this);
        promptText->setObjectName(QStringLiteral("promptText"));
        promptText->setTextFormat(Qt::PlainText);
        promptText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        promptText->setWordWrap(true);
        promptText->setText(prompt);
        promptText->setGeometry(toPixels(units, kPromptTextPlace));

        edit_ = new IntegerEdit(this);
        edit_->setObjectName(QStringLiteral("valueEdit"));
        edit_->setGeometry(toPixels(units, kEditPlace));
        // No length limit: the box holds the whole initial text, however long.
        edit_->setMaxLength(std::numeric_limits<int>::max());
        edit_->setText(initialText);

        auto* ok = new QPushButton(QStringLiteral(u"确认输入(&O)"), this);
        ok->setObjectName(QStringLiteral("okButton"));
        ok->setGeometry(toPixels(units, kOkPlace));
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);

        auto* cancel = new QPushButton(QStringLiteral(u"取消(&C)"), this);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setGeometry(toPixels(units, kCancelPlace));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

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
    const char16_t u = c.unicode();
    return u < 32 || u == 127 || (u >= u'0' && u <= u'9') || u == u'-';
}

std::int32_t parsePromptInteger(QStringView text) {
    qsizetype i = 0;
    const auto isBlank = [](char16_t u) { return u == u' ' || (u >= u'\t' && u <= u'\r'); };
    while (i < text.size() && isBlank(text[i].unicode())) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::uint32_t value = 0;  // wraps around modulo 2^32
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10u + std::uint32_t(text[i].unicode() - u'0');
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

PromptResult promptInteger(QWidget* owner, const QString& prompt, const QString& title,
                           const QString& initialText) {
    PromptDialog dialog(owner, prompt, title, initialText);
    if (dialog.exec() != QDialog::Accepted) return {false, 0};
    return {true, parsePromptInteger(dialog.text())};
}

}  // namespace suanpan
