// Test texts are written in UTF-8 and turned into the GBK bytes the engine
// and the window speak, through a table of the characters the tests use:
// the same on every platform, with no converter of the system's. A
// character missing from the table is a test error, not a silent "?".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tally::testing {

struct GbkCharacter {
    char32_t unicode;
    unsigned char lead, trail;
};

// The Chinese characters and symbols of the tests; the rest of the
// full-width row follows from a rule below.
inline constexpr GbkCharacter kGbkTable[] = {
    {U'±', 0xA1, 0xC0},
    {U'×', 0xA1, 0xC1},
    {U'　', 0xA1, 0xA1},
    {U'～', 0xA1, 0xAB},
    {U'☆', 0xA1, 0xEE},
    {U'★', 0xA1, 0xEF},
    {U'甲', 0xBC, 0xD7},
    {U'乙', 0xD2, 0xD2},
    {U'丙', 0xB1, 0xFB},
    {U'丁', 0xB6, 0xA1},
    {U'方', 0xB7, 0xBD},
    {U'胡', 0xBA, 0xFA},
    {U'每', 0xC3, 0xBF},
    {U'人', 0xC8, 0xCB},
    {U'出', 0xB3, 0xF6},
    {U'元', 0xD4, 0xAA},
    {U'共', 0xB9, 0xB2},
    {U'收', 0xCA, 0xD5},
    {U'年', 0xC4, 0xEA},
    {U'月', 0xD4, 0xC2},
    {U'日', 0xC8, 0xD5},
    {U'时', 0xCA, 0xB1},
    {U'分', 0xB7, 0xD6},
    {U'秒', 0xC3, 0xEB},
    {U'￣', 0xA3, 0xFE},
    {U'￥', 0xA3, 0xA4},
    // The window's own texts.
    {U'桌', 0xD7, 0xC0},
    {U'边', 0xB1, 0xDF},
    {U'算', 0xCB, 0xE3},
    {U'盘', 0xC5, 0xCC},
    {U'四', 0xCB, 0xC4},
    {U'玩', 0xCD, 0xE6},
    {U'两', 0xC1, 0xBD},
    {U'三', 0xC8, 0xFD},
    {U'重', 0xD6, 0xD8},
    {U'新', 0xD0, 0xC2},
    {U'计', 0xBC, 0xC6},
    {U'数', 0xCA, 0xFD},
    {U'起', 0xC6, 0xF0},
    {U'多', 0xB6, 0xE0},
    {U'单', 0xB5, 0xA5},
    {U'价', 0xBC, 0xDB},
    {U'基', 0xBB, 0xF9},
    {U'本', 0xB1, 0xBE},
    {U'信', 0xD0, 0xC5},
    {U'息', 0xCF, 0xA2},
    {U'设', 0xC9, 0xE8},
    {U'置', 0xD6, 0xC3},
    {U'牌', 0xC5, 0xC6},
    {U'序', 0xD0, 0xF2},
    {U'号', 0xBA, 0xC5},
    {U'备', 0xB1, 0xB8},
    {U'注', 0xD7, 0xA2},
    {U'总', 0xD7, 0xDC},
    {U'手', 0xCA, 0xD6},
    {U'功', 0xB9, 0xA6},
    {U'能', 0xC4, 0xDC},
    {U'删', 0xC9, 0xBE},
    {U'除', 0xB3, 0xFD},
    {U'当', 0xB5, 0xB1},
    {U'前', 0xC7, 0xB0},
    {U'全', 0xC8, 0xAB},
    {U'部', 0xB2, 0xBF},
    {U'退', 0xCD, 0xCB},
    {U'错', 0xB4, 0xED},
    {U'误', 0xCE, 0xF3},
    {U'运', 0xD4, 0xCB},
    {U'行', 0xD0, 0xD0},
    {U'载', 0xD4, 0xD8},
    {U'入', 0xC8, 0xEB},
    {U'启', 0xC6, 0xF4},
    {U'动', 0xB6, 0xAF},
    {U'窗', 0xB4, 0xB0},
    {U'口', 0xBF, 0xDA},
    {U'失', 0xCA, 0xA7},
    {U'败', 0xB0, 0xDC},
    {U'老', 0xC0, 0xCF},
    {U'大', 0xB4, 0xF3},
    {U'好', 0xBA, 0xC3},
    {U'像', 0xCF, 0xF1},
    {U'你', 0xC4, 0xE3},
    {U'的', 0xB5, 0xC4},
    {U'不', 0xB2, 0xBB},
    {U'够', 0xB9, 0xBB},
    {U'您', 0xC4, 0xFA},
    {U'确', 0xC8, 0xB7},
    {U'定', 0xB6, 0xA8},
    {U'要', 0xD2, 0xAA},
    {U'记', 0xBC, 0xC7},
    {U'吗', 0xC2, 0xF0},
    {U'温', 0xCE, 0xC2},
    {U'馨', 0xDC, 0xB0},
    {U'提', 0xCC, 0xE1},
    {U'示', 0xCA, 0xBE},
    {U'请', 0xC7, 0xEB},
    {U'输', 0xCA, 0xE4},
    {U'认', 0xC8, 0xCF},
    {U'取', 0xC8, 0xA1},
    {U'消', 0xCF, 0xFB},
};

inline GbkCharacter gbkCharacter(char32_t c) {
    for (const auto& g : kGbkTable)
        if (g.unicode == c) return g;
    // The full-width forms of "!" to "}" sit in row 0xA3 in ASCII order,
    // but for "＄", whose place there ￥ takes.
    if (c >= 0xFF01 && c <= 0xFF5D && c != 0xFF04)
        return {c, 0xA3, static_cast<unsigned char>(c - 0xFF01 + 0xA1)};
    throw std::invalid_argument("no GBK test character for U+" + std::to_string(c));
}

inline std::string gbk(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        char32_t c = b & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8.at(i + k)) & 0x3F);
        i += length;
        const GbkCharacter g = gbkCharacter(c);
        out += static_cast<char>(g.lead);
        out += static_cast<char>(g.trail);
    }
    return out;
}

inline std::string utf8(std::string_view gbkText) {
    std::string out;
    for (std::size_t i = 0; i < gbkText.size();) {
        const auto lead = static_cast<unsigned char>(gbkText[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        const auto trail = static_cast<unsigned char>(gbkText.at(i + 1));
        i += 2;
        char32_t c = 0;
        for (const auto& g : kGbkTable)
            if (g.lead == lead && g.trail == trail) c = g.unicode;
        if (c == 0 && lead == 0xA3 && trail >= 0xA1 && trail <= 0xFD) c = 0xFF01 + (trail - 0xA1);
        if (c == 0)
            throw std::invalid_argument("no test character for GBK " + std::to_string(lead) + " " +
                                        std::to_string(trail));
        if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        }
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace tally::testing
