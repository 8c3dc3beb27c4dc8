// Powers of ten as 128-bit binary significands, for turning a binary value
// into decimal digits with integer multiplications: v × 10^k is m × 2^q ×
// significand × 2^exponent, and one wide product gives it to about 120
// bits. The table is built at compile time from exact big-integer powers,
// so every significand is 10^k × 2^-exponent cut off (never rounded up):
// a product with it errs only downward, by less than one unit in its last
// place.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace tally::detail {

// 10^k ≈ (high × 2^64 + low) × 2^binaryExponent(k), with the top bit of
// `high` set.
struct PowerOfTen {
    std::uint64_t high;
    std::uint64_t low;
};

// The powers that doubles need: a non-zero double lies between 10^-324 and
// 10^309, and the scaling brings it to about 10^12.
inline constexpr int kMinPowerOfTen = -300;
inline constexpr int kMaxPowerOfTen = 340;

// floor(k × log2 10) - 127, for |k| ≤ 400: the multiplier is log2 10 × 2^20
// rounded down, and no k × log2 10 in the range comes closer than 0.0015 to
// a whole number except at k = 0, so its small error never reaches a floor.
constexpr int binaryExponent(int k) {
    return static_cast<int>((std::int64_t{k} * 3483294) >> 20) - 127;
}

// floor(e × log10 2), for |e| ≤ 1200: log10 2 × 2^22 rounded down; no e ×
// log10 2 in the range comes closer than 0.0004 to a whole number except
// at e = 0.
constexpr int floorLog10OfPowerOfTwo(int e) {
    return static_cast<int>((std::int64_t{e} * 1262611) >> 22);
}

constexpr bool floorLog10AgreesWithDoubleArithmetic() {
    for (int e = -1200; e <= 1200; ++e) {
        const double y = e * 0.30102999566398120;  // off by far less than 0.0004
        int floor = static_cast<int>(y);
        if (floor > y) --floor;
        if (floorLog10OfPowerOfTwo(e) != floor) return false;
    }
    return true;
}
static_assert(floorLog10AgreesWithDoubleArithmetic());

namespace powers_of_ten_build {

// An unsigned integer of up to 44 limbs of 32 bits, least significant first.
struct Big {
    std::array<std::uint32_t, 44> limb{};
    std::size_t used;  // limbs up to the highest non-zero one

    constexpr explicit Big(int powerOfTwo) {
        limb[powerOfTwo / 32] = std::uint32_t{1} << (powerOfTwo % 32);
        used = powerOfTwo / 32 + 1;
    }
    constexpr int bitLength() const {
        return static_cast<int>(32 * (used - 1)) + std::bit_width(limb[used - 1]);
    }
    // floor(x / 2^from) mod 2^32; `from` may be negative.
    constexpr std::uint64_t word(int from) const {
        if (from <= -32) return 0;
        if (from < 0) return std::uint32_t{limb[0] << -from};
        const std::size_t i = static_cast<std::size_t>(from / 32);
        std::uint64_t two = limb[i];
        if (i + 1 < limb.size()) two |= std::uint64_t{limb[i + 1]} << 32;
        return static_cast<std::uint32_t>(two >> (from % 32));
    }

    constexpr void multiplyByTen() {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < limb.size() && (i < used || carry != 0); ++i) {
            const std::uint64_t t = std::uint64_t{limb[i]} * 10 + carry;
            limb[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
            if (i >= used) used = i + 1;
        }
    }
    constexpr void divideByTen() {  // rounding down
        std::uint64_t rest = 0;
        for (std::size_t i = used; i-- > 0;) {
            const std::uint64_t t = (rest << 32) | limb[i];
            limb[i] = static_cast<std::uint32_t>(t / 10);
            rest = t % 10;
        }
        if (limb[used - 1] == 0) --used;
    }

    // The 128 bits from the top one down, cut off; shifted up when shorter.
    constexpr PowerOfTen top128() const {
        const int low = bitLength() - 128;
        return {(word(low + 96) << 32) | word(low + 64), (word(low + 32) << 32) | word(low)};
    }
};

// floor(2^kScale / 10^j) keeps at least 128 bits for every j the table needs.
inline constexpr int kScale = 1264;

struct Table {
    std::array<PowerOfTen, kMaxPowerOfTen - kMinPowerOfTen + 1> power{};
    bool exponentsAgree = true;  // binaryExponent matches the exact lengths
};

constexpr Table build() {
    Table t;
    Big x(0);
    for (int k = 0; k <= kMaxPowerOfTen; ++k) {  // x = 10^k
        t.power[k - kMinPowerOfTen] = x.top128();
        t.exponentsAgree &= binaryExponent(k) == x.bitLength() - 128;
        x.multiplyByTen();
    }
    // floor(floor(a / b) / c) = floor(a / (b c)): dividing by ten again and
    // again keeps x = floor(2^kScale / 10^j) exact.
    x = Big(kScale);
    for (int j = 1; j <= -kMinPowerOfTen; ++j) {
        x.divideByTen();
        t.power[-j - kMinPowerOfTen] = x.top128();
        t.exponentsAgree &= binaryExponent(-j) == x.bitLength() - 128 - kScale;
    }
    return t;
}

}  // namespace powers_of_ten_build

inline constexpr powers_of_ten_build::Table kPowersOfTenTable = powers_of_ten_build::build();
static_assert(kPowersOfTenTable.exponentsAgree);

constexpr const PowerOfTen& powerOfTen(int k) {
    return kPowersOfTenTable.power[k - kMinPowerOfTen];
}

}  // namespace tally::detail
