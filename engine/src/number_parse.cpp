#include "tally/number_parse.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace tally {
namespace {

// What a two-byte GBK character folds to: the ASCII character of the
// full-width row (and of the ideographic space, "～", "☆", "★"), or 0x100 for
// every other character.
int foldPair(unsigned char b, unsigned char c) {
    if (b == 0xA3 && c >= 0xA1 && c <= 0xFE) return c - 0x80;
    if (b == 0xA1) {
        if (c == 0xA1) return ' ';
        if (c == 0xAB) return '~';
        if (c == 0xEE || c == 0xEF) return '*';
    }
    return 0x100;
}

// Reads folded characters one at a time without building the folded text:
// a 1 MiB text costs only as much as its numeric prefix.
class FoldedReader {
public:
    explicit FoldedReader(std::string_view text) : text_(text) {}

    // The next folded character, or -1 at the end. Characters that fold to
    // nothing ASCII are returned as 0x100 (they end any number).
    int peek() {
        if (!fetched_) fetch();
        return current_;
    }
    void advance() {
        if (!fetched_) fetch();
        pos_ += width_;
        fetched_ = false;
    }

    // The plain ASCII digits from here on, taken at once: long numbers are
    // mostly such runs.
    std::string_view takeAsciiDigits() {
        std::size_t end = pos_;
        while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9') ++end;
        const std::string_view run = text_.substr(pos_, end - pos_);
        pos_ = end;
        fetched_ = false;
        return run;
    }

private:
    void fetch() {
        fetched_ = true;
        if (pos_ >= text_.size()) {
            current_ = -1;
            width_ = 0;
            return;
        }
        const auto b = static_cast<unsigned char>(text_[pos_]);
        if (b < 0x80) {
            current_ = b;
            width_ = 1;
            return;
        }
        if (pos_ + 1 >= text_.size()) {  // a lone lead byte at the end is dropped
            current_ = -1;
            width_ = 1;
            return;
        }
        const auto c = static_cast<unsigned char>(text_[pos_ + 1]);
        width_ = 2;
        current_ = foldPair(b, c);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t width_ = 0;
    int current_ = -1;
    bool fetched_ = false;
};

bool isDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string foldFullWidth(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
        } else if (i + 1 >= text.size()) {
            break;
        } else {
            const auto c = static_cast<unsigned char>(text[i + 1]);
            const int folded = foldPair(b, c);
            if (folded < 0x80) {
                out += static_cast<char>(folded);
            } else {
                out += static_cast<char>(b);
                out += static_cast<char>(c);
            }
            i += 2;
        }
    }
    return out;
}

namespace {

// The common case: a number in plain ASCII with no "+" and no "d" marker,
// which from_chars can read where it stands. Gives false when any character
// of the number, or the one that ends it, needs folding, or when the value
// is out of range; the general reader then takes over.
bool parsePlainNumber(std::string_view text, double& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && (*p == ' ' || (*p >= 0x09 && *p <= 0x0D))) ++p;
    const char* start = p;
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    // Up to 15 digits make a whole number m below 2^53; only the first 16
    // are read here, so that a long number is scanned once, by from_chars.
    std::uint64_t m = 0;
    int digits = 0;
    int fractionDigits = 0;
    for (; p != end && isDigit(*p) && digits < 16; ++p, ++digits)
        m = m * 10 + static_cast<unsigned>(*p - '0');
    if (p != end && *p == '.' && digits < 16) {
        for (++p; p != end && isDigit(*p) && digits < 16; ++p, ++digits, ++fractionDigits)
            m = m * 10 + static_cast<unsigned>(*p - '0');
    }
    if (digits == 0) return false;
    // What ends the number must not be, or begin, something that folds into it.
    auto endsPlainly = [end](const char* q) {
        return q == end || (static_cast<unsigned char>(*q) < 0x80 && *q != 'd' && *q != 'D');
    };
    if (digits <= 15 && (p == end || (*p != 'e' && *p != 'E'))) {
        if (!endsPlainly(p)) return false;
        // m and 10^k are exact doubles, so one correctly rounded division
        // gives the nearest double.
        constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        value = static_cast<double>(m) / kPowers[fractionDigits];
        if (negative) value = -value;
        return true;
    }
    // Longer numbers and exponents: from_chars reads the same grammar (it
    // starts at a digit, or at a point before one, so never at "inf" or
    // "nan") and rounds correctly for any length.
    const auto res = std::from_chars(start, end, value);
    if (res.ec != std::errc()) return false;
    // An exponent marker that it left, with its sign, did not complete an
    // exponent; a full-width digit after it might.
    const char* after = res.ptr;
    if (after != end && (*after == 'e' || *after == 'E')) {
        ++after;
        if (after != end && (*after == '+' || *after == '-')) ++after;
    }
    return endsPlainly(after);
}

}  // namespace

double parseNumber(std::string_view text) {
    double plain;
    if (parsePlainNumber(text, plain)) return plain;

    FoldedReader in(text);
    for (int c = in.peek(); c == ' ' || (c >= 0x09 && c <= 0x0D); c = in.peek()) in.advance();

    // The prefix is copied in the form from_chars reads: folded to ASCII, no
    // "+", "e" as the exponent marker. Every digit is kept, since a non-zero
    // digit far out can break a tie; from_chars rounds correctly for any
    // length.
    std::string number;
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        if (negative) number += '-';
        in.advance();
    }
    std::int64_t digits = 0;
    std::int64_t firstDigitPower = 0;  // power of ten just above the first non-zero digit
    bool seenNonZero = false;
    bool afterPoint = false;
    auto takeDigit = [&](char c) {
        number += c;
        ++digits;
        if (c != '0') seenNonZero = true;
        if (afterPoint) {
            if (!seenNonZero) --firstDigitPower;
        } else if (seenNonZero) {
            ++firstDigitPower;
        }
    };
    auto takeDigits = [&] {
        for (;;) {
            // A run of ASCII digits in one go, then one full-width digit.
            std::string_view run = in.takeAsciiDigits();
            for (; !run.empty() && !seenNonZero; run.remove_prefix(1)) takeDigit(run.front());
            number += run;
            digits += static_cast<std::int64_t>(run.size());
            if (!afterPoint) firstDigitPower += static_cast<std::int64_t>(run.size());
            const int c = in.peek();
            if (!isDigit(c)) break;
            takeDigit(static_cast<char>(c));
            in.advance();
        }
    };
    takeDigits();
    if (in.peek() == '.') {
        in.advance();
        number += '.';
        afterPoint = true;
        takeDigits();
    }
    if (digits == 0) return 0.0;  // no number at all, also for a lone sign or point

    // An exponent counts only when complete.
    std::int64_t exponent = 0;
    FoldedReader look = in;
    const int marker = look.peek();
    if (marker == 'e' || marker == 'E' || marker == 'd' || marker == 'D') {
        look.advance();
        bool expNegative = false;
        if (look.peek() == '+' || look.peek() == '-') {
            expNegative = look.peek() == '-';
            look.advance();
        }
        if (isDigit(look.peek())) {
            number += expNegative ? "e-" : "e";
            for (int c = look.peek(); isDigit(c); c = look.peek()) {
                number += static_cast<char>(c);
                if (exponent < 1000000000) exponent = exponent * 10 + (c - '0');
                look.advance();
            }
            if (expNegative) exponent = -exponent;
        }
    }

    double value = 0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: where the first non-zero digit stands
        // tells an overflow from an underflow.
        const bool overflow = seenNonZero && firstDigitPower + exponent > 0;
        value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative) value = -value;
    }
    return value;
}

std::int64_t truncateToInt64(Extended x) {
    // -2^63 <= x < 2^63 fits; everything else (NaN included) is the
    // "integer indefinite" value.
    constexpr auto kTwoTo63 = Extended::fromBits(false, 16383 + 63, std::uint64_t{1} << 63);
    if (!(x >= -kTwoTo63 && x < kTwoTo63)) return std::numeric_limits<std::int64_t>::min();
    const Extended whole = trunc(x);
    const int e = whole.exponent() - 16383;
    if (e < 0) return 0;
    const std::uint64_t magnitude = whole.significand() >> (63 - e);
    return static_cast<std::int64_t>(x.negative() ? 0 - magnitude : magnitude);
}

std::int32_t floorToInt(double x) {
    const Extended ex(x);
    const Extended i = trunc(ex);
    const Extended f = ex - i;
    Extended y = ex;
    if (abs(f) > Extended(0.999999999999)) {
        if (x > 0)
            y = i + Extended(1);
        else if (x < 0)
            y = i - Extended(1);
    }
    const std::int64_t whole = truncateToInt64(floor(y));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

}  // namespace tally
