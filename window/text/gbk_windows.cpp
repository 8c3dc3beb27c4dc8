// GBK on Windows: through the system's code page 936, for which Qt has no
// converter there.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "gbk_platform.hpp"

namespace suanpan::platform {
namespace {

constexpr UINT kGbk = 936;

bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// A lead and a trail byte to UTF-16, or U+FFFD when the code page has no
// character there.
void appendPair(QString& text, const char* bytes) {
    wchar_t wide[2];
    const int n = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, bytes, 2, wide, 2);
    if (n <= 0) {
        text += QChar(QChar::ReplacementCharacter);
        return;
    }
    text.append(QStringView(wide, n));
}

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

QString decodeGbk(std::string_view bytes) {
    const int size = int(bytes.size());
    // Well-formed text, as every text the program makes is, in one call.
    const int length =
        MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length > 0) {
        QString text(length, Qt::Uninitialized);
        MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, bytes.data(), size,
                            reinterpret_cast<wchar_t*>(text.data()), length);
        return text;
    }
    // Otherwise character by character: a lead byte whose next byte cannot
    // follow it gives U+FFFD, and that next byte is read afresh.
    QString text;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            text += QChar(b);
            ++i;
        } else if (isLeadByte(b) && i + 1 < bytes.size() &&
                   isTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            appendPair(text, bytes.data() + i);
            i += 2;
        } else if (isLeadByte(b)) {
            text += QChar(QChar::ReplacementCharacter);
            ++i;
        } else {
            // Code page 936's single bytes 0x80 and 0xFF, which not every
            // system's table has.
            text += QChar(b == 0x80 ? 0x20AC : 0xF8F5);
            ++i;
        }
    }
    return text;
}

std::string encodeGbk(QStringView text) {
    std::string bytes;
    bytes.reserve(std::size_t(text.size()) * 2);
    // Character by character, so that a character outside the basic plane
    // (two UTF-16 units) gives one "?", and no character is replaced by a
    // look-alike.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += char(c);
            continue;
        }
        if (isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            bytes += '?';
            continue;
        }
        const wchar_t wide = wchar_t(c);
        char out[2];
        BOOL replaced = FALSE;
        const int n =
            WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, &wide, 1, out, 2, "?", &replaced);
        if (n <= 0 || replaced)
            bytes += '?';
        else
            bytes.append(out, std::size_t(n));
    }
    return bytes;
}

}  // namespace suanpan::platform
