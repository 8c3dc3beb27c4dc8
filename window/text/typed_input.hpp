// What the user types into the program's edit boxes: which characters a box
// takes, and the whole number a typed text stands for.
#pragma once

#include <QObject>
#include <QStringView>
#include <cstdint>

class QLineEdit;

namespace suanpan {

// The whole number at the start of a typed text: white space (space, \t \n
// \v \f \r) is skipped, one "+" or "-" may follow, then the decimal digits
// up to the first other character are read with 64-bit wrap-around, and "-"
// negates. A text without digits gives 0.
std::int64_t readTypedInteger(QStringView text);

// The characters a box takes when typed, beside the control characters
// (codes below 32, and DEL), which always pass.
enum class TypedCharacters {
    DigitsAndMinus,       // "0" to "9" and "-"
    DigitsMinusAndPoint,  // and "."
};

bool isTypedCharacterTaken(QChar c, TypedCharacters taken);

// Drops from what is typed into `edit` (keys and input-method commits) the
// characters it does not take; a text that is partly taken is typed as what
// is left of it. Keys held with Ctrl, Alt or Meta are commands, not typing,
// and pasted text is not typed, so the clipboard's shortcuts and the box's
// context menu paste whatever the clipboard holds. Owned by `edit`.
void filterTypedCharacters(QLineEdit& edit, TypedCharacters taken);

}  // namespace suanpan
