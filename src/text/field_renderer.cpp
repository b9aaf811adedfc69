// The field renderer of the numeric masks. The digits of a field come from
// the exact binary value of the number: first rounded to 16 significant
// digits, a half rounding up, then half up (away from zero) to the field's
// decimals, worked on decimal digit strings in fixed buffers. The rows of the
// program take a quick path beside it where they can (field_digits.h).
#include "text/field_renderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "text/field_digits.h"
#include "text/free_format.h"

namespace stormsewer {

namespace {

using field_digits::SIGNIFICANT_DIGITS;

// Digits of the first, quick look beyond the 16th: enough to tell a tail
// above or below a half unless it reads as exactly a half.
constexpr int LOOK_AHEAD_DIGITS = 30;
// The exact decimal expansion of any double has at most 767 significant
// digits, so this many digits are exact, not rounded.
constexpr int EXACT_DIGITS = 780;

// A decimal value of at most 16 significant digits: digits[0] is not 0
// unless count is 0 (the value zero); exponent is the power of ten of
// digits[0]. Digits past count are zeros.
struct Decimal {
    char digits[SIGNIFICANT_DIGITS + 1] = {};
    int count = 0;
    int exponent = 0;
};

// Text of at most the buffer's size; what does not fit is dropped (only a
// mask far wider than any line could come near it).
struct Appender {
    NumberText& out;
    void put(char character) {
        if (out.size < sizeof out.data) out.data[out.size++] = character;
    }
    std::size_t room() const { return sizeof out.data - out.size; }
    void put(std::string_view text) {
        const std::size_t count = std::min(room(), text.size());
        if (count != 0) std::memcpy(out.data + out.size, text.data(), count);
        out.size += count;
    }
    void repeat(char character, int times) {
        if (times <= 0) return;
        const std::size_t count = std::min(room(), static_cast<std::size_t>(times));
        std::memset(out.data + out.size, character, count);
        out.size += count;
    }
};

// Splits to_chars scientific output "d.ddd…e±x" into its digits and exponent.
// Returns the number of digits.
int split_scientific(const char* first, const char* last, char* digits, int& exponent) {
    int count = 0;
    const char* cursor = first;
    for (; cursor != last && *cursor != 'e'; ++cursor) {
        if (*cursor != '.') digits[count++] = *cursor;
    }
    ++cursor;  // the 'e'
    if (cursor != last && *cursor == '+') ++cursor;
    std::from_chars(cursor, last, exponent);
    return count;
}

// Adds one unit in the last of `count` digits; a carry out of the first digit
// makes the value a power of ten, one exponent higher.
void increment(Decimal& decimal, int count) {
    int index = count - 1;
    while (index >= 0 && decimal.digits[index] == '9') decimal.digits[index--] = '0';
    if (index >= 0) {
        ++decimal.digits[index];
    } else {
        decimal.digits[0] = '1';
        for (int i = 1; i < count; ++i) decimal.digits[i] = '0';
        ++decimal.exponent;
    }
}

// The value rounded to its first `keep` significant digits, a half rounding
// up in magnitude. Fewer than one digit kept: the result is zero, or one unit
// of the place just above the first digit when that digit is 5 or more.
Decimal round_significant(const Decimal& decimal, int keep) {
    if (keep >= decimal.count) return decimal;
    Decimal rounded;
    if (keep <= 0) {
        if (keep == 0 && decimal.digits[0] >= '5') {
            rounded.digits[0] = '1';
            rounded.count = 1;
            rounded.exponent = decimal.exponent + 1;
        }
        return rounded;
    }
    rounded = decimal;
    rounded.count = keep;
    if (decimal.digits[keep] >= '5') increment(rounded, keep);
    while (rounded.count > 0 && rounded.digits[rounded.count - 1] == '0') --rounded.count;
    return rounded;
}

// The exact value of |value| rounded to 16 significant digits, a half up.
Decimal sixteen_digits(double magnitude) {
    Decimal result;
    if (magnitude == 0.0) return result;

    // to_chars with a precision is correctly rounded from the exact value;
    // a look ahead of 30 digits settles the 16th digit unless the digits
    // after it read as exactly 5000…, which may be a tie or a rounding of
    // a nearby tail: then the exact expansion decides.
    char text[EXACT_DIGITS + 16];
    char digits[EXACT_DIGITS + 2];
    auto look = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                              LOOK_AHEAD_DIGITS - 1);
    int exponent = 0;
    int count = split_scientific(text, look.ptr, digits, exponent);
    bool reads_as_half = digits[SIGNIFICANT_DIGITS] == '5';
    for (int i = SIGNIFICANT_DIGITS + 1; reads_as_half && i < count; ++i) {
        reads_as_half = digits[i] == '0';
    }
    if (reads_as_half) {
        auto exact = std::to_chars(text, text + sizeof text, magnitude,
                                   std::chars_format::scientific, EXACT_DIGITS - 1);
        count = split_scientific(text, exact.ptr, digits, exponent);
    }

    // From here the digits beyond the 16th are either exact or fall on the
    // same side of a half as the exact ones: at or above a half, round up.
    for (int i = 0; i < SIGNIFICANT_DIGITS; ++i) result.digits[i] = digits[i];
    result.count = SIGNIFICANT_DIGITS;
    result.exponent = exponent;
    if (digits[SIGNIFICANT_DIGITS] >= '5') increment(result, SIGNIFICANT_DIGITS);
    while (result.count > 0 && result.digits[result.count - 1] == '0') --result.count;
    return result;
}

// The digit of the decimal at the given place (10^place).
char digit_at(const Decimal& decimal, int place) {
    int index = decimal.exponent - place;
    if (decimal.count == 0 || index < 0 || index >= decimal.count) return '0';
    return decimal.digits[index];
}

void put_decimals(Appender& text, const Decimal& decimal, const MaskField& field) {
    if (!field.has_point) return;
    text.put('.');
    for (int place = -1; place >= -field.decimals; --place) text.put(digit_at(decimal, place));
}

// More than three positions short of the field: the exponent form.
bool needs_exponent_form(bool negative, int integer_digits, const MaskField& field) {
    return integer_digits + (negative ? 1 : 0) > field.integer_positions + 3;
}

// What comes before the integer digits of a number written in plain form:
// the padding, the sign and a lone "0" when the number fits its field; "%"
// and the sign when it is one to three positions short, so that it is
// written whole, wider than its field, and the rest of the line moves right.
void put_integer_head(bool negative, int integer_digits, const MaskField& field, Appender& text) {
    const int needed = integer_digits + (negative ? 1 : 0);
    const int positions = field.integer_positions;
    if (needed <= positions) {
        bool lone_zero = integer_digits == 0 && positions - (negative ? 1 : 0) >= 1;
        int length = needed + (lone_zero ? 1 : 0) + (field.has_point ? 1 + field.decimals : 0);
        text.repeat(' ', field_width(field) - length);
        if (negative) text.put('-');
        if (lone_zero) text.put('0');
    } else {
        text.put('%');
        if (negative) text.put('-');
    }
}

void render_not_finite(double value, const MaskField& field, Appender& text) {
    char word[4] = {};
    int length = 0;
    if (std::signbit(value)) word[length++] = '-';
    for (char character : std::string_view(std::isnan(value) ? "NAN" : "INF"))
        word[length++] = character;
    int width = field_width(field);
    if (length > width) {
        text.put('%');
    } else {
        text.repeat(' ', width - length);
    }
    text.put(std::string_view(word, static_cast<std::size_t>(length)));
}

// "%", the sign place, a mantissa of P − 1 integer digits and D decimals,
// "E+" and the exponent (with "%" before a multi-digit exponent).
void render_exponent_form(bool negative, const Decimal& value, const MaskField& field,
                          Appender& text) {
    int mantissa_integers = field.integer_positions > 1 ? field.integer_positions - 1 : 1;
    Decimal mantissa = round_significant(value, mantissa_integers + field.decimals);
    int exponent = mantissa.exponent - (mantissa_integers - 1);
    // The mantissa's digits, read with its first digit in the highest
    // integer place.
    mantissa.exponent = mantissa_integers - 1;

    text.put('%');
    text.put(negative ? '-' : ' ');
    for (int place = mantissa_integers - 1; place >= 0; --place)
        text.put(digit_at(mantissa, place));
    put_decimals(text, mantissa, field);
    text.put("E+");
    char exponent_digits[8];
    auto written =
        std::to_chars(exponent_digits, exponent_digits + sizeof exponent_digits, exponent);
    std::string_view digits(exponent_digits,
                            static_cast<std::size_t>(written.ptr - exponent_digits));
    if (digits.size() > 1) text.put('%');
    text.put(digits);
}

}  // namespace

std::string_view render_field(double value, const MaskField& field, NumberText& out) {
    out.size = 0;
    Appender text{out};
    bool negative = std::signbit(value);
    if (!std::isfinite(value)) {
        render_not_finite(value, field, text);
        return out.view();
    }

    Decimal sixteen = sixteen_digits(std::fabs(value));
    // Keep the digits down to the place 10^-D.
    Decimal rounded = round_significant(sixteen, sixteen.exponent + field.decimals + 1);

    int integer_digits = rounded.count > 0 && rounded.exponent >= 0 ? rounded.exponent + 1 : 0;
    if (needs_exponent_form(negative, integer_digits, field)) {
        render_exponent_form(negative, sixteen, field, text);
        return out.view();
    }

    put_integer_head(negative, integer_digits, field, text);
    for (int place = integer_digits - 1; place >= 0; --place) text.put(digit_at(rounded, place));
    put_decimals(text, rounded, field);
    return out.view();
}

}  // namespace stormsewer
