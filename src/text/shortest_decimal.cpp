/*
 * Formats floats and doubles through std::to_chars, which ignores the locale; fixed_decimal
 * settles non-finite values before it hands the rest to fixed_places.
 */
#include "text/shortest_decimal.h"

#include <charconv>
#include <cmath>

namespace stormsewer {

namespace {

template <typename Number>
std::string shortest(Number value) {
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

}  // namespace

std::string shortest_decimal(float value) { return shortest(value); }
std::string shortest_decimal(double value) { return shortest(value); }

std::string fixed_places(double value, int decimals, TrailingZeros zeros) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The largest double has 309 integer digits, so with a sign and a point there is room for 89
    // decimals.
    char digits[400];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    std::string text(digits, result.ptr);
    // Without the test for a point, 100 to 0 places would lose its own zeros and become "1".
    if (zeros == TrailingZeros::dropped && text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // -0.0004 to 3 places arrives as "-0.000", or "-0" once trimmed: no digit but zero is left, so
    // the sign goes.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string fixed_decimal(double value, int decimals) {
    if (!std::isfinite(value)) return "0";
    return fixed_places(value, decimals, TrailingZeros::dropped);
}

}  // namespace stormsewer
