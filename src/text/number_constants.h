// The constants the number writers share: the layout of the two binary
// formats, the powers of ten, and how many digits each format is written
// with. The exact writers and the quick paths beside them read them here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace stormsewer {

// The stored mantissa bits and the exponent bias of a single (binary32) and
// of a double (binary64).
inline constexpr int SINGLE_MANTISSA_BITS = 23;
inline constexpr int SINGLE_EXPONENT_BIAS = 127;
inline constexpr int DOUBLE_MANTISSA_BITS = 52;
inline constexpr int DOUBLE_EXPONENT_BIAS = 1023;

// Free format writes a single with 7 significant digits ("%.7g") and a
// double with 16 ("%.16g"); a mask field rounds its value to 16 significant
// digits first.
inline constexpr int SINGLE_DIGITS = 7;
inline constexpr int DOUBLE_DIGITS = 16;

// 10^0 to 10^19: every power of ten in 64 bits.
inline constexpr int MAX_POWER_OF_TEN = 19;
inline constexpr auto POWERS_OF_TEN = [] {
    std::array<std::uint64_t, MAX_POWER_OF_TEN + 1> powers{};
    std::uint64_t power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

constexpr std::uint64_t power_of_ten(int exponent) {
    return POWERS_OF_TEN[static_cast<std::size_t>(exponent)];
}

}  // namespace stormsewer
