/*
 * Gives the shortest text that reads back as the same number.
 */
#include "text/shortest_decimal.h"

#include <charconv>

namespace stormsewer {

namespace {

template <typename Number>
std::string shortest(Number value) {
    // A double takes at most 24 characters, so to_chars cannot fail.
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

}  // namespace

// Widened to double, 0.1f would give 0.10000000149011612.
std::string shortest_decimal(float value) { return shortest(value); }
std::string shortest_decimal(double value) { return shortest(value); }

}  // namespace stormsewer
