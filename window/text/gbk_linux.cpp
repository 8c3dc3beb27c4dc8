// GBK on Linux: through Qt's converter (ICU's code page 936).
#include <QStringDecoder>
#include <QStringEncoder>

#include "gbk_platform.hpp"

namespace suanpan::platform {
namespace {

// True when the text ends in a lead byte that has no byte after it. Qt's
// converter drops such a byte silently; the caller shows it as U+FFFD.
bool endsInLoneLeadByte(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x81 || b == 0xFF) {
            ++i;  // single byte: ASCII, 0x80 (euro sign) or 0xFF
            continue;
        }
        if (i + 1 == bytes.size()) return true;
        const auto t = static_cast<unsigned char>(bytes[i + 1]);
        const bool validTrail = t >= 0x40 && t != 0x7F && t != 0xFF;
        i += validTrail ? 2 : 1;
    }
    return false;
}

}  // namespace

QString decodeGbk(std::string_view bytes) {
    // Stateless: no byte is held back from one call for the next.
    thread_local QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        // A Qt without ICU: keep what is readable.
        QString text;
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            text += b < 0x80 ? QChar(b) : QChar(QChar::ReplacementCharacter);
        }
        return text;
    }
    decoder.resetState();
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (endsInLoneLeadByte(bytes)) text += QChar(QChar::ReplacementCharacter);
    return text;
}

std::string encodeGbk(QStringView text) {
    thread_local QStringEncoder encoder("GBK", QStringEncoder::Flag::Stateless);
    if (!encoder.isValid()) {
        std::string bytes;
        for (QChar c : text) bytes += c.unicode() < 0x80 ? char(c.unicode()) : '?';
        return bytes;
    }
    encoder.resetState();
    const QByteArray bytes = encoder.encode(text);
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

}  // namespace suanpan::platform
