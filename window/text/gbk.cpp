/*
 * Converts between GBK bytes and Qt text: all-ASCII input is copied byte for character here, and
 * only text with a non-ASCII unit reaches the platform converter, as that converter requires.
 */
#include "gbk.hpp"

#include <algorithm>

#include "gbk_platform.hpp"

namespace suanpan {

// Most texts of the table are ASCII: those need no converter.

QString fromGbk(std::string_view bytes) {
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return platform::decodeGbk(bytes);
}

std::string toGbk(QStringView text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) return platform::encodeGbk(text);
    std::string bytes(std::size_t(text.size()), '\0');
    std::transform(text.begin(), text.end(), bytes.begin(),
                   [](QChar c) { return char(c.unicode()); });
    return bytes;
}

// A character GBK lacks encodes as "?", so the round trip differs from the text and this returns
// false.
bool gbkHolds(QStringView text) { return fromGbk(toGbk(text)) == text; }

}  // namespace suanpan
