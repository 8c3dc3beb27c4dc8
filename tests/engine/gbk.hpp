// Test texts are written in UTF-8 and turned into the GBK bytes the engine
// speaks, through iconv.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace tally::testing {

inline std::string convert(std::string_view text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
    std::string out(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv");
    out.resize(out.size() - outLeft);
    return out;
}

inline std::string gbk(std::string_view utf8) { return convert(utf8, "GBK", "UTF-8"); }
inline std::string utf8(std::string_view gbkText) { return convert(gbkText, "UTF-8", "GBK"); }

}  // namespace tally::testing
