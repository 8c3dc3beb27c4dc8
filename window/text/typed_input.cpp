/*
 * Keeps what is typed into a QLineEdit to digits, "-" and, optionally, ".", and reads the whole
 * number a typed text starts with. A TypedCharacterFilter, parented to the edit, checks each key
 * press and input-method commit through takenPart. It then lets the event pass, types the kept
 * part itself, or resends a trimmed commit.
 */
#include "typed_input.hpp"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace suanpan {

namespace {

// Keeps the taken characters of typed in their order, so "1a-" gives "1-" with either set.
QString takenPart(const QString& typed, TypedCharacters taken) {
    QString kept;
    kept.reserve(typed.size());
    for (QChar c : typed) {
        if (isTypedCharacterTaken(c, taken)) kept += c;
    }
    return kept;
}

class TypedCharacterFilter final : public QObject {
public:
    TypedCharacterFilter(QLineEdit& edit, TypedCharacters taken)
        : QObject(&edit), edit_(edit), taken_(taken) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &edit_) return false;
        if (event->type() == QEvent::KeyPress) return filterKey(*static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::InputMethod) {
            return filterCommit(*static_cast<QInputMethodEvent*>(event));
        }
        return false;
    }

private:
    bool filterKey(QKeyEvent& key) {
        constexpr auto commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        const QString typed = key.text();
        if ((key.modifiers() & commands) || typed.isEmpty()) return false;
        const QString kept = takenPart(typed, taken_);
        // Fully taken text goes on to the edit unchanged, so the edit does its own editing.
        if (kept == typed) return false;
        // Otherwise the key is swallowed, and only its taken part, if any, is inserted.
        if (!kept.isEmpty()) edit_.insert(kept);
        return true;
    }

    bool filterCommit(QInputMethodEvent& input) {
        const QString kept = takenPart(input.commitString(), taken_);
        if (kept == input.commitString()) return false;
        QInputMethodEvent filtered(input.preeditString(), input.attributes());
        filtered.setCommitString(kept, input.replacementStart(), input.replacementLength());
        // The resent event reaches this filter again, but its commit is now fully taken, so it
        // passes on to the edit.
        QCoreApplication::sendEvent(&edit_, &filtered);
        return true;
    }

    QLineEdit& edit_;
    const TypedCharacters taken_;
};

}  // namespace

std::int64_t readTypedInteger(QStringView text) {
    qsizetype i = 0;
    const auto isBlank = [](char16_t u) { return u == u' ' || (u >= u'\t' && u <= u'\r'); };
    while (i < text.size() && isBlank(text[i].unicode())) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::uint64_t magnitude = 0;  // wraps around modulo 2^64
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        magnitude = magnitude * 10 + std::uint64_t(text[i].unicode() - u'0');
    }
    // Negation works modulo 2^64: "-5" reads as 5, becomes 2^64 - 5, and casts to -5.
    if (negative) magnitude = std::uint64_t(0) - magnitude;
    return static_cast<std::int64_t>(magnitude);
}

bool isTypedCharacterTaken(QChar c, TypedCharacters taken) {
    const char16_t u = c.unicode();
    // Without control characters, keys such as Backspace, whose text is "\b", would be swallowed.
    if (u < 32 || u == 127 || (u >= u'0' && u <= u'9') || u == u'-') return true;
    return u == u'.' && taken == TypedCharacters::DigitsMinusAndPoint;
}

void filterTypedCharacters(QLineEdit& edit, TypedCharacters taken) {
    // The filter's QObject parent is edit, so it is deleted with the box.
    edit.installEventFilter(new TypedCharacterFilter(edit, taken));
}

}  // namespace suanpan
