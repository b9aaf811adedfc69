// The field renderer of the numeric masks: one value in one field of P
// integer positions and D decimals.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/free_format.h"

namespace stormsewer {

// One field of a mask: P integer positions, D decimals, with or without point.
struct MaskField {
    int integer_positions = 0;
    int decimals = 0;
    bool has_point = false;
};

// The characters a value takes in the field when it fits.
constexpr int field_width(const MaskField& field) {
    return field.integer_positions + (field.has_point ? 1 + field.decimals : 0);
}

// Renders one value in one field by the mask rules (sign bit, INF/NAN,
// 16 significant digits of the exact value then half-up to D decimals, the
// "%" overflow forms and the exponent form).
std::string_view render_field(double value, const MaskField& field, NumberText& out);
// The same rendering always through the value's decimal expansion, never by
// the quick integer path that render_field takes where it can; the two agree
// on every value.
std::string_view render_field_by_expansion(double value, const MaskField& field, NumberText& out);

// Room render_field_quick may write at its destination.
inline constexpr std::size_t QUICK_FIELD_ROOM = 64;
// The quick integer path alone, straight into `out`: the length written, the
// same characters as the expansion gives; 0, with nothing decided, where
// only the expansion can tell (very large or small magnitudes, a rounding on
// its bound, INF and NAN, very wide fields, the exponent form).
std::size_t render_field_quick(double value, const MaskField& field, char* out);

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

// What the quick path last found for one value in a field of D decimals:
// the same value in a field of the same decimals but another width differs
// only in where the digits go (the console and the report write one row
// through masks that differ so).
struct QuickFieldMemo {
    bool holds = false;      // the digits are the value's
    std::uint64_t bits = 0;  // the value's
    int decimals = 0;
    QuickDigits digits;
};

// render_field_quick through a memo: where the memo holds the digits of the
// same value for a field of the same decimals, they are placed in this
// field; otherwise the value is rendered and the memo holds its digits
// afterwards (or nothing, where the quick path does not split them). The
// same result as render_field_quick either way.
std::size_t render_field_quick_afresh(double value, const MaskField& field, char* out,
                                      QuickFieldMemo& memo);

// The widest field whose digits the memo places inline: the quick path's
// limit.
inline constexpr int MAX_KEPT_WIDTH = 40;

// The characters of `digits` in a field of their decimals that their head
// word fits, at most MAX_KEPT_WIDTH wide and with decimals only after a
// point, as two words: the integer positions' shifted to the field's width
// (blanks first where it is wider than a word), then the point and the
// decimals. 0, with nothing decided, for any other field.
inline std::size_t place_head_word(const QuickDigits& digits, const MaskField& field, char* out) {
    constexpr int WORD = 8;
    const int positions = field.integer_positions;
    const int decimals = field.decimals;
    const int fraction_width = field.has_point ? 1 + decimals : 0;
    if (positions < digits.head_positions || positions + fraction_width > MAX_KEPT_WIDTH ||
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
    return static_cast<std::size_t>(positions + fraction_width);
}

// The memo's characters where it holds the same value for a field of the
// same decimals that its head word fits, inline; otherwise the full way.
inline std::size_t render_field_quick(double value, const MaskField& field, char* out,
                                      QuickFieldMemo& memo) {
    if (memo.holds && memo.bits == std::bit_cast<std::uint64_t>(value) &&
        memo.decimals == field.decimals) {
        const std::size_t length = place_head_word(memo.digits, field, out);
        if (length != 0) return length;
    }
    return render_field_quick_afresh(value, field, out, memo);
}

}  // namespace stormsewer
