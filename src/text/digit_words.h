// Decimal digits a word at a time: the digits of a number go into the bytes
// of a 64-bit word, one a byte (0 to 9), the first in the lowest byte, with
// multiplications and shifts on all the lanes of a step at once and no
// division but by constants.
#pragma once

#include <bit>
#include <cstdint>

namespace stormsewer {

// Where words are little-endian their lowest byte is the first in memory, so
// a word of digits stored as it stands reads as the number's characters;
// elsewhere the callers write their digits otherwise.
inline constexpr bool DIGIT_WORDS_IN_MEMORY_ORDER = std::endian::native == std::endian::little;

inline constexpr std::uint64_t ZERO_BYTES = 0x3030303030303030;  // "0" in every byte

// The lanes below divide by 100 (below 10^4) and by 10 (below 100) with a
// multiplication and a shift.
constexpr bool digit_lanes_divide_exactly() {
    for (std::uint64_t x = 0; x < 10000; ++x) {
        if ((x * 10486) >> 20 != x / 100) return false;
    }
    for (std::uint64_t x = 0; x < 100; ++x) {
        if ((x * 103) >> 10 != x / 10) return false;
    }
    return true;
}
static_assert(digit_lanes_divide_exactly());

// The digits of two lanes of 32 bits, each below 10^4: four a lane, leading
// zeros included, the first of a lane in its lowest byte. Every lane is split
// into two pairs, every pair into two digits.
constexpr std::uint64_t four_and_four_digits(std::uint64_t lanes) {
    std::uint64_t upper = ((lanes * 10486) >> 20) & 0x0000007F0000007F;
    lanes = upper | ((lanes - upper * 100) << 16);
    upper = ((lanes * 103) >> 10) & 0x000F000F000F000F;
    return upper | ((lanes - upper * 10) << 8);
}

// The eight digits of `number` < 10^8, leading zeros included.
constexpr std::uint64_t eight_digits(std::uint64_t number) {
    const std::uint64_t high = number / 10000;
    return four_and_four_digits(high | ((number - high * 10000) << 32));
}
static_assert(eight_digits(12345678) == 0x0807060504030201);
static_assert(eight_digits(90000001) == 0x0100000000000009);
static_assert(four_and_four_digits(42 | (std::uint64_t{7} << 32)) == 0x0700000002040000);

}  // namespace stormsewer
