// Free format of numbers: what "%.7g" and "%.16g" write, with a leading
// blank for a value whose sign bit is clear. Independent of the locale.
#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/digit_words.h"
#include "text/number_constants.h"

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

// Bytes free_format_int16_at stores: «-32768 » and no more.
inline constexpr std::size_t INT16_TEXT_ROOM = 7;
// The characters of free_format_int16, put at `to`; their count.
inline std::size_t free_format_int16_at(std::int16_t value, char* to) {
    char* first = to;
    if (value >= 0) *first++ = ' ';
    first = std::to_chars(first, to + INT16_TEXT_ROOM, static_cast<int>(value)).ptr;
    *first++ = ' ';
    return static_cast<std::size_t>(first - to);
}

// The quick integer way of free_format_single for singles of ordinary size,
// its look-up inline so that a channel can put a single straight into its
// block.
class QuickSingle {
public:
    // Bytes the quick way may store at `to`: the characters (at most 13) and
    // what its whole-word stores leave past them.
    static constexpr std::size_t ROOM = 32;

    // "%.7g" of the value with the sign place, put at `to`: the count of its
    // characters; 0 for a value the quick way leaves to the library (zero,
    // subnormal, INF, NAN, far from 1). A system writes the same lengths,
    // surfaces and PHI again and again, on the console and in the report:
    // the characters of the singles written last are kept by their bits,
    // and a single found there is copied rather than made afresh.
    // The look-up is inline in every caller, so that a channel keeps its
    // place in registers; a single made afresh is out of line, its many
    // values off the caller's registers.
    [[gnu::always_inline]] static std::size_t write(float value, char* to);
    // The same, always made afresh (what the kept characters came from).
    static std::size_t write_afresh(float value, char* to);

private:
    static constexpr std::size_t KEPT_TEXT = 16;  // the characters (at most 13) in whole words
    static constexpr int KEPT_SLOT_BITS = 10;
    // The characters of one single written before, with their count (0: the
    // library's). A slot never used holds the bits of +0, whose count is 0
    // too, as write_afresh gives for it.
    struct Kept {
        std::uint32_t bits;
        std::uint32_t count;
        char text[KEPT_TEXT];
    };
    // 1024 singles, 24 KiB.
    static inline constinit Kept kept_[std::size_t{1} << KEPT_SLOT_BITS] = {};

#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 Wide;

    static constexpr std::uint64_t SEVEN_DIGIT_LOW = power_of_ten(SINGLE_DIGITS - 1);
    static constexpr std::uint64_t SEVEN_DIGIT_LIMIT = power_of_ten(SINGLE_DIGITS);
    // Decimal exponents the quick way takes: every scaling it needs is exact
    // in 128 bits (a mantissa of 24 bits times at most 10^16, shifted by at
    // most 57 places).
    static constexpr int LOWEST_QUICK_EXPONENT = -10;
    static constexpr int HIGHEST_QUICK_EXPONENT = 14;

    // "0.000000" as a word of characters in memory order.
    static constexpr std::uint64_t LEADING_ZEROS = ZERO_BYTES - (std::uint64_t{'0' - '.'} << 8);

    [[gnu::always_inline]] static std::uint64_t scaled_to_nearest(std::uint64_t mantissa,
                                                                  int binary_exponent, int k);
    // The eight bytes of `word`, in memory order.
    static void put_word(char* to, std::uint64_t word) { std::memcpy(to, &word, sizeof word); }
#endif
};

#if defined(__SIZEOF_INT128__)
inline std::size_t QuickSingle::write(float value, char* to) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // The slot of a single: the top bits of its bits times a large odd
    // number, which spread singles that differ anywhere.
    Kept& kept = kept_[(bits * 0x9E3779B1u) >> (32 - KEPT_SLOT_BITS)];
    if (kept.bits == bits) {
        std::memcpy(to, kept.text, KEPT_TEXT);
        return kept.count;
    }
    const std::size_t count = write_afresh(value, to);
    kept.bits = bits;
    kept.count = static_cast<std::uint32_t>(count);
    std::memcpy(kept.text, to, KEPT_TEXT);
    return count;
}
#else
[[gnu::always_inline]] inline std::size_t QuickSingle::write(float, char*) { return 0; }
#endif

}  // namespace stormsewer
