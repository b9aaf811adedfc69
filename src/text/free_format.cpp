// Free format through std::to_chars: with chars_format::general and an
// explicit precision it is the "%g" conversion of the "C" locale, whatever
// locale the user has (the shorter of fixed and exponent notation, trailing
// zeros dropped, at least two exponent digits, "inf"/"nan" by the sign bit).
// Singles of ordinary size take a quick way in integers that writes the same
// characters (QuickSingle, in the header); the library decides every other
// value.
#include "text/free_format.h"

#include <charconv>
#include <cmath>

namespace stormsewer {

namespace {

constexpr int SINGLE_DIGITS = 7;
constexpr int DOUBLE_DIGITS = 16;

std::string_view general_format(double value, int significant_digits, NumberText& out) {
    char* first = out.data;
    char* const last = out.data + sizeof out.data;
    // The blank takes the place of the sign a negative value writes; the
    // sign bit decides, so -0 and -nan keep their "-".
    if (!std::signbit(value)) *first++ = ' ';
    auto result = std::to_chars(first, last, value, std::chars_format::general, significant_digits);
    out.size = static_cast<std::size_t>(result.ptr - out.data);
    return out.view();
}

}  // namespace

std::string_view free_format_single(float value, NumberText& out) {
    out.size = QuickSingle::write(value, out.data);
    if (out.size != 0) return out.view();
    return general_format(static_cast<double>(value), SINGLE_DIGITS, out);
}

std::string_view free_format_single_by_library(float value, NumberText& out) {
    return general_format(static_cast<double>(value), SINGLE_DIGITS, out);
}

std::string_view free_format_double(double value, NumberText& out) {
    return general_format(value, DOUBLE_DIGITS, out);
}
std::string_view free_format_int16(std::int16_t value, NumberText& out) {
    out.size = free_format_int16_at(value, out.data);
    return out.view();
}

}  // namespace stormsewer
