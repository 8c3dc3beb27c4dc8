// Conversion between the program's GBK (code page 936) byte strings and the
// Unicode text of the widgets. Every conversion in the window goes through
// these two functions.
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace suanpan {

// Decodes GBK bytes. A byte pair that is not a GBK character gives U+FFFD for
// its lead byte and the next byte is read afresh; a lone lead byte at the end
// gives U+FFFD. Nothing after a malformed byte is lost.
QString fromGbk(std::string_view bytes);

// Encodes to GBK. A character that GBK cannot hold becomes "?".
std::string toGbk(QStringView text);

// Whether GBK holds every character of the text.
bool gbkHolds(QStringView text);

}  // namespace suanpan
