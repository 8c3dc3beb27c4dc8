// The small modal dialog that asks the user for one whole number.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

class QWidget;

namespace suanpan {

struct PromptResult {
    bool confirmed;      // true when the user chose OK
    std::int32_t value;  // the number typed; 0 when not confirmed
};

// Shows the prompt over `owner` (which takes no input meanwhile) and returns
// once the user has closed it. `title` empty shows "请输入：". The box starts
// with `initialText`, all of it selected. OK (button, Enter, Alt+O) gives the
// box's text read by parsePromptInteger; Cancel (button, Escape, Alt+C, the
// close box) gives {false, 0}.
PromptResult promptInteger(QWidget* owner, const QString& prompt, const QString& title,
                           const QString& initialText);

// The number in a prompt's text: white space (space, \t \n \v \f \r) is
// skipped, one "+" or "-" may follow, then the decimal digits up to the first
// non-digit are read with 32-bit wrap-around ("4294967297" gives 1), and "-"
// negates. A text without digits gives 0.
std::int32_t parsePromptInteger(QStringView text);

// Whether a character typed into the prompt's box is kept: the digits, "-"
// and control characters (codes below 32, and DEL).
bool promptAcceptsTyped(QChar c);

}  // namespace suanpan
