// Free format of numbers: what "%.7g" and "%.16g" write, with a leading
// blank for a value whose sign bit is clear. Independent of the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace stormsewer {

// A small fixed buffer for one rendered number: no heap allocation per field.
struct NumberText {
    char data[400];
    std::size_t size = 0;
    std::string_view view() const { return {data, size}; }
};

// « 0.5», «-2.25», « 1.234568e+07», « inf», «-nan».
std::string_view free_format_single(float value, NumberText& out);
// The same always through the library's conversion, never by the quick
// integer way free_format_single takes where it can; the two agree on every
// single.
std::string_view free_format_single_by_library(float value, NumberText& out);
// Up to 16 significant digits: 0.1f written as a double gives « 0.1000000014901161».
std::string_view free_format_double(double value, NumberText& out);
// « 2 », «-3 »: sign place, digits, one trailing blank.
std::string_view free_format_int16(std::int16_t value, NumberText& out);

}  // namespace stormsewer
