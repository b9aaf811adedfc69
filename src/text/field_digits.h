// The quick path's digits of a mask field: the magnitude's binary form split
// exactly at the point in integers of 64 and 128 bits, the 16 significant
// digits rounded as the expansion rounds them, and the parts turned into
// digit words. Inline, so that a field whose width and decimals are known
// when the program is built gets code made for them.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/digit_words.h"
#include "text/field_renderer.h"
#include "text/number_constants.h"

namespace stormsewer {

// Room the quick path may write at its destination.
inline constexpr std::size_t QUICK_FIELD_ROOM = 64;

// A value's digits as the quick path splits them at the point, for a whole
// part of at most eight digits and at most eight decimals: eight digits each
// way with their leading zeros, one a byte (0 to 9, the first digit in the
// lowest byte), the number of integer digits and the sign.
struct QuickDigits {
    std::uint64_t integer_word = 0;
    std::uint64_t decimal_word = 0;  // the decimals are its last D digits
    int integer_digits = 0;
    bool negative = false;
    // The same digits as characters, ready for a field: the integer
    // positions of a field of eight as one word (blanks, the sign, the lone
    // "0" and the digits), which serves every field of `head_positions` or
    // more, and the decimals' characters. A `head_positions` above any
    // field's (a sign before eight digits) leaves every field to the digit
    // words.
    std::uint64_t head_word = 0;
    std::uint64_t decimal_chars = 0;
    int head_positions = 0;
};

// The widest field the quick path takes.
inline constexpr int MAX_QUICK_WIDTH = 40;

// The characters of `digits` in a field of their decimals that their head
// word fits, at most MAX_QUICK_WIDTH wide and with decimals only after a
// point, as two words: the integer positions' shifted to the field's width
// (blanks first where it is wider than a word), then the point and the
// decimals. 0, with nothing decided, for any other field.
inline std::size_t place_head_word(const QuickDigits& digits, const MaskField& field, char* out) {
    constexpr int WORD = 8;
    const int positions = field.integer_positions;
    const int decimals = field.decimals;
    if (positions < digits.head_positions || field_width(field) > MAX_QUICK_WIDTH ||
        (!field.has_point && decimals != 0)) {
        return 0;
    }
    std::uint64_t head = digits.head_word;
    if (positions <= WORD) {
        head >>= 8 * (WORD - positions);
        std::memcpy(out, &head, sizeof head);
    } else {
        std::memset(out, ' ', 4 * WORD);
        std::memcpy(out + positions - WORD, &head, sizeof head);
    }
    if (!field.has_point) return static_cast<std::size_t>(positions);
    out[positions] = '.';
    if (decimals > 0) {
        const std::uint64_t tail = digits.decimal_chars >> (8 * (WORD - decimals));
        std::memcpy(out + positions + 1, &tail, sizeof tail);
    }
    return static_cast<std::size_t>(field_width(field));
}

}  // namespace stormsewer

namespace stormsewer::field_digits {

constexpr int SIGNIFICANT_DIGITS = DOUBLE_DIGITS;

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Wide;

// The smallest 64-bit fraction that surely rounds q up, for k = 0 .. 16:
// 2^63 for k = 0 (f >= 1/2, exact in 64 bits), and
// ceil(2^64 (1 - 10^-k) / 2) = 2^63 - floor(2^63 / 10^k) for k >= 1.
constexpr std::uint64_t HALF_BIT = std::uint64_t{1} << 63;
constexpr auto ROUND_UP_FROM = [] {
    std::array<std::uint64_t, SIGNIFICANT_DIGITS + 1> bounds{};
    bounds[0] = HALF_BIT;
    for (int k = 1; k <= SIGNIFICANT_DIGITS; ++k) {
        bounds[static_cast<std::size_t>(k)] = HALF_BIT - HALF_BIT / power_of_ten(k);
    }
    return bounds;
}();
// Every bound past that of k = 0 lies from that of k = 1 to below a half.
constexpr bool bounds_lie_from_the_first_to_a_half() {
    for (std::size_t k = 1; k <= SIGNIFICANT_DIGITS; ++k) {
        if (ROUND_UP_FROM[k] < ROUND_UP_FROM[1] || ROUND_UP_FROM[k] >= ROUND_UP_FROM[0]) {
            return false;
        }
    }
    return true;
}
static_assert(bounds_lie_from_the_first_to_a_half());

// The number of decimal digits of `number` (0 for 0): from its bit length,
// log10(2) being about 1233 / 4096, the count or one less; one comparison
// decides.
constexpr int digit_count(std::uint64_t number) {
    if (number == 0) return 0;
    const int estimate = (static_cast<int>(std::bit_width(number)) * 1233) >> 12;
    return estimate + (number >= power_of_ten(estimate) ? 1 : 0);
}

// The common fields, eight digits at a time: a whole part of at most eight
// digits and at most eight decimals, each part turned into the bytes of one
// word (the first digit in the lowest byte, which is the first in memory
// where words are little-endian; elsewhere the general way writes every
// field).
constexpr int WORD_DIGITS = 8;
constexpr std::uint64_t WORD_LIMIT = power_of_ten(WORD_DIGITS);
constexpr int SHORT_DIGITS = 4;  // of each part, where both go in one word
constexpr std::uint64_t SHORT_LIMIT = power_of_ten(SHORT_DIGITS);
constexpr std::uint64_t BLANK_BYTES = 0x2020202020202020;
// Above the integer positions of any quick field: no head word.
constexpr int NO_HEAD_WORD = MAX_QUICK_WIDTH + 1;

// A whole part below 10^8 and a fraction below 10^D (D <= 8) as the digit
// words of QuickDigits. False where the whole part has more digits. Inlined
// into both ways of splitting a value, which saves a call on every value
// the memo does not hold.
[[gnu::always_inline]] inline bool put_in_words(std::uint64_t whole, std::uint64_t fraction,
                                                int decimals, bool negative, QuickDigits& digits) {
    if (whole < SHORT_LIMIT && decimals <= SHORT_DIGITS) {
        // Both parts in one word: the whole part's four digits in the low
        // half, the decimals' in the high half, which is where the decimal
        // word keeps its last digits.
        digits.decimal_word = four_and_four_digits(whole | (fraction << 32));
        digits.integer_word = digits.decimal_word << 32;
    } else if (whole < WORD_LIMIT) {
        digits.integer_word = eight_digits(whole);
        digits.decimal_word = eight_digits(fraction);
    } else {
        return false;
    }
    // The leading zeros are the zero bytes at the low end (none is all
    // zeros past a digit of 1 or more).
    const int integer_digits = WORD_DIGITS - (std::countr_zero(digits.integer_word) >> 3);
    digits.integer_digits = integer_digits;
    digits.negative = negative;
    digits.decimal_chars = digits.decimal_word | ZERO_BYTES;
    // The head word: every field of at least one position more than the
    // sign shows the lone "0" of a value below 1.
    const int shown = integer_digits == 0 ? 1 : integer_digits;
    const int sign = negative ? 1 : 0;
    digits.head_positions = shown + sign <= WORD_DIGITS ? shown + sign : NO_HEAD_WORD;
    const std::uint64_t leading = shown >= WORD_DIGITS ? 0 : ~std::uint64_t{0} >> (8 * shown);
    std::uint64_t head = ((digits.integer_word | ZERO_BYTES) & ~leading) | (BLANK_BYTES & leading);
    if (negative && shown < WORD_DIGITS) {
        // The byte just before the digits shown, a blank, becomes the sign.
        head ^= std::uint64_t{' ' ^ '-'} << (8 * (WORD_DIGITS - 1 - shown));
    }
    digits.head_word = head;
    return true;
}

// The digit words of zero and of a magnitude M x 2^-s of 2^-75 to 2^-11
// (64 <= s <= 127), for at most eight decimals: no whole part, and M x 10^D
// split at bit s into the decimals and a fraction of which the first 64
// bits are kept, as quick_units splits it; where those bits lie just below
// the bound that rounds up the last decimal, the bits past them could
// decide, and nothing is. False, with nothing decided, for any other value.
[[gnu::always_inline]] inline bool split_small(std::uint64_t bits, std::uint64_t mantissa,
                                               int shift, bool negative, int decimals,
                                               QuickDigits& digits) {
    if (bits == 0) return put_in_words(0, 0, decimals, negative, digits);
    if (shift < 64 || shift > 127) return false;
    const std::uint64_t scale = power_of_ten(decimals);
    const Wide scaled = static_cast<Wide>(mantissa) * scale;
    std::uint64_t fraction = static_cast<std::uint64_t>(scaled >> shift);
    const Wide remainder = scaled - (static_cast<Wide>(fraction) << shift);
    const auto below = static_cast<std::uint64_t>(remainder >> (shift - 64));
    const int places_below = SIGNIFICANT_DIGITS - digit_count(fraction);
    const std::uint64_t bound = ROUND_UP_FROM[static_cast<std::size_t>(places_below)];
    if (places_below > 0 && below == bound - 1) return false;
    // Below 2^-11 the value never rounds up to a whole unit.
    if (below >= bound) ++fraction;
    return put_in_words(0, fraction, decimals, negative, digits);
}

// The digit words straight from the binary form of a magnitude of 2^-11 to
// 2^52 with a whole part below 10^8 (smaller ones and zero as split_small
// splits them), for at most eight decimals: M x 2^-s with 1 <= s <= 63
// splits exactly into the whole part M >> s and a fraction of 64 bits, and that fraction times 10^D into the decimals (the
// upper half) and, exactly, what lies below the last decimal (the lower
// half), which rounds as quick_units rounds; no bound is in doubt, the
// fraction being exact. False, with nothing decided, for any other value.
[[gnu::always_inline]] inline bool split_directly(double magnitude, bool negative, int decimals,
                                                  QuickDigits& digits) {
    constexpr int MANTISSA_BITS = DOUBLE_MANTISSA_BITS;
    // M read as an integer
    constexpr int INTEGER_EXPONENT_BIAS = DOUBLE_EXPONENT_BIAS + DOUBLE_MANTISSA_BITS;
    if (!DIGIT_WORDS_IN_MEMORY_ORDER || decimals > WORD_DIGITS) return false;
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int shift = INTEGER_EXPONENT_BIAS - static_cast<int>(bits >> MANTISSA_BITS);
    const std::uint64_t mantissa =
        (bits & ((std::uint64_t{1} << MANTISSA_BITS) - 1)) | (std::uint64_t{1} << MANTISSA_BITS);
    if (shift < 1 || shift > 63)
        return split_small(bits, mantissa, shift, negative, decimals, digits);
    std::uint64_t whole = mantissa >> shift;
    if (whole >= WORD_LIMIT) return false;
    const std::uint64_t scale = power_of_ten(decimals);
    const Wide scaled = static_cast<Wide>(mantissa << (64 - shift)) * scale;
    std::uint64_t fraction = static_cast<std::uint64_t>(scaled >> 64);
    const auto below = static_cast<std::uint64_t>(scaled);
    // Below 10^16: its 16 significant digits end k = 16 - (its digits)
    // places below the last decimal. Every bound lies from that of k = 1 to
    // a half, so only a fraction between those two needs k.
    bool round_up = below >= ROUND_UP_FROM[0];
    if (!round_up && below >= ROUND_UP_FROM[1]) {
        const std::uint64_t units = whole * scale + fraction;
        const int places_below = SIGNIFICANT_DIGITS - digit_count(units);
        round_up = below >= ROUND_UP_FROM[static_cast<std::size_t>(places_below)];
    }
    if (round_up && ++fraction == scale) {
        fraction = 0;
        ++whole;
    }
    return put_in_words(whole, fraction, decimals, negative, digits);
}

#endif

// The "%" form of digits one to three positions wider than their field
// (the sign and at least one integer digit, at most eight in all), as the
// expansion writes it: "%", then the sign, the digits and the decimals as
// in a field just wide enough for them. 0, with nothing decided, for any
// other digits or field.
inline std::size_t place_overflow(const QuickDigits& digits, const MaskField& field, char* out) {
    const int needed = digits.head_positions;
    if (digits.integer_digits == 0 || needed <= field.integer_positions ||
        needed > field.integer_positions + 3 || needed > WORD_DIGITS) {
        return 0;
    }
    MaskField just_wide = field;
    just_wide.integer_positions = needed;
    const std::size_t length = place_head_word(digits, just_wide, out + 1);
    if (length == 0) return 0;
    out[0] = '%';
    return length + 1;
}

// The characters of a value in a field whose shape is known where it is
// called, straight into `out`: the value split directly into its digits
// and placed inline, in the field or in its "%" form; the length, or 0 with
// nothing decided where the exact renderer has to tell (magnitudes of 2^52
// and more or below 2^-75, more than eight decimals, a rounding on its
// bound, a whole part of more than eight digits, INF and NAN, the exponent
// form, fields wider than MAX_QUICK_WIDTH).
[[gnu::always_inline]] inline std::size_t render_known_field(double value, const MaskField& field,
                                                             char* out) {
#if defined(__SIZEOF_INT128__)
    QuickDigits digits;
    if (field.decimals <= WORD_DIGITS && field_width(field) <= MAX_QUICK_WIDTH &&
        (field.has_point || field.decimals == 0) &&
        split_directly(std::fabs(value), std::signbit(value), field.decimals, digits)) {
        const std::size_t length = place_head_word(digits, field, out);
        return length != 0 ? length : place_overflow(digits, field, out);
    }
#else
    (void)value;
    (void)field;
    (void)out;
#endif
    return 0;
}

}  // namespace stormsewer::field_digits
