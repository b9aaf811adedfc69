// The field renderer of the numeric masks. The digits of a field come from
// the exact binary value of the number: first rounded to 16 significant
// digits, a half rounding up, then half up (away from zero) to the field's
// decimals. The exact path works on decimal digit strings in fixed buffers;
// the quick path on 128-bit integers where it can prove its result.
#include "text/field_renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "text/byte_copy.h"
#include "text/digit_words.h"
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

// The quick way to the rounded value, without a decimal expansion: the
// magnitude M x 2^-s times 10^D is split exactly, in 128-bit integers, into a
// whole part q and a fraction f = r / 2^s. The 16 significant digits end
// k = 16 - (digits of q) places below the last decimal, so the two roundings
// together round q up exactly when f, rounded half up to k places, is at
// least a half: f >= (1 - 10^-k) / 2. The first 64 bits of f settle that
// unless they fall on the bound itself.
#if defined(__SIZEOF_INT128__)
using field_digits::MAX_QUICK_DECIMALS;
using field_digits::power_of_ten;
using field_digits::ROUND_UP_FROM;
using field_digits::Wide;

// The magnitude rounded as the mask rules say, in units of 10^-D; not
// decided where this way cannot tell: a whole part of more than 16 digits,
// magnitudes of 2^53 and more, very small ones, fields of more than 19
// decimals, and a fraction on the bound; the decimal expansion decides
// those.
struct QuickUnits {
    std::uint64_t units = 0;
    bool decided = false;
};

QuickUnits quick_units(double magnitude, int decimals) {
    constexpr int MANTISSA_BITS = 52;
    constexpr int INTEGER_EXPONENT_BIAS = 1075;  // 1023 + 52: M read as an integer
    constexpr int MAX_SHIFT = 120;
    constexpr std::uint64_t SIXTEEN_DIGIT_LIMIT = power_of_ten(SIGNIFICANT_DIGITS);

    if (decimals < 0 || decimals > MAX_QUICK_DECIMALS) return {};
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto biased_exponent = static_cast<int>(bits >> MANTISSA_BITS);
    const std::uint64_t fraction_bits = bits & ((std::uint64_t{1} << MANTISSA_BITS) - 1);
    if (biased_exponent == 0) {
        return {0, fraction_bits == 0};  // zero; a subnormal takes the expansion
    }
    const int shift = INTEGER_EXPONENT_BIAS - biased_exponent;
    if (shift < 0 || shift > MAX_SHIFT) return {};

    const std::uint64_t mantissa = fraction_bits | (std::uint64_t{1} << MANTISSA_BITS);
    const Wide scaled = static_cast<Wide>(mantissa) * power_of_ten(decimals);
    const Wide whole_wide = scaled >> shift;
    if (whole_wide >= SIXTEEN_DIGIT_LIMIT) return {};
    const auto whole = static_cast<std::uint64_t>(whole_wide);
    const Wide remainder = scaled - (whole_wide << shift);

    // The first 64 bits of the fraction (exact when s <= 64).
    const auto fraction = static_cast<std::uint64_t>(shift >= 64 ? remainder >> (shift - 64)
                                                                 : remainder << (64 - shift));

    // Digits of the whole part from its bit length: log10(2) is about
    // 1233 / 4096, which gives the count or one less; one comparison decides.
    int whole_digits = 0;
    if (whole != 0) {
        const int estimate = (static_cast<int>(std::bit_width(whole)) * 1233) >> 12;
        whole_digits = estimate + (whole >= power_of_ten(estimate) ? 1 : 0);
    }
    const int places_below = SIGNIFICANT_DIGITS - whole_digits;
    const std::uint64_t bound = ROUND_UP_FROM[static_cast<std::size_t>(places_below)];
    // One unit of the 64 bits below the bound: the true fraction may lie on
    // either side of it.
    if (places_below > 0 && fraction == bound - 1) return {};
    return {whole + (fraction >= bound ? 1 : 0), true};
}

// Fields the quick path takes: wide enough for every field of the program,
// narrow enough that what it writes (at most 4 more than the width, for the
// "%" forms) fits one copy of QUICK_COPY bytes.
constexpr int MAX_QUICK_WIDTH = 40;
constexpr std::size_t QUICK_COPY = 48;
static_assert(QUICK_COPY <= QUICK_FIELD_ROOM && MAX_QUICK_WIDTH + 4 <= QUICK_COPY);

constexpr auto BLANK_BUFFER = [] {
    std::array<char, QUICK_COPY> blanks{};
    for (char& blank : blanks) blank = ' ';
    return blanks;
}();

// Two decimal digits at a time, "00" to "99".
constexpr auto DIGIT_PAIRS = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the last `count` digits of `number` (leading zeros included)
// ending just before `end`, and takes them off `number`: divisions by the
// constants 100 and 10 only, which compile to multiplications.
char* put_last_digits_before(char* end, std::uint64_t& number, int count) {
    for (; count >= 2; count -= 2) {
        const auto pair = static_cast<std::size_t>(number % 100) * 2;
        number /= 100;
        end -= 2;
        end[0] = DIGIT_PAIRS[pair];
        end[1] = DIGIT_PAIRS[pair + 1];
    }
    if (count == 1) {
        *--end = static_cast<char>('0' + number % 10);
        number /= 10;
    }
    return end;
}

using field_digits::digit_count;

// The value of `units` x 10^-D in its field, as the expansion writes it:
// its length is known first, so the characters go straight to `out`, from
// the right end: decimals, point, integer digits, then the sign (and the
// "%" of a number wider than its field). 0 when it takes the exponent form.
// The general way, for what put_digits below does not write.
std::size_t put_units(bool negative, std::uint64_t units, const MaskField& field, char* out) {
    const int decimals = field.decimals;
    const int integer_digits = std::max(digit_count(units) - decimals, 0);
    if (needs_exponent_form(negative, integer_digits, field)) return 0;

    const int positions = field.integer_positions;
    const int needed = integer_digits + (negative ? 1 : 0);
    const int fraction_width = field.has_point ? 1 + decimals : 0;
    const bool fits = needed <= positions;
    const bool lone_zero = fits && integer_digits == 0 && positions - (negative ? 1 : 0) >= 1;
    const int length = fits ? positions + fraction_width : 1 + needed + fraction_width;

    // Blanks first, in stores of fixed size; the characters overwrite them.
    std::memcpy(out, BLANK_BUFFER.data(), QUICK_COPY);
    char* cursor = out + length;
    std::uint64_t rest = units;
    if (field.has_point) {
        cursor = put_last_digits_before(cursor, rest, decimals);
        *--cursor = '.';
    }
    cursor = put_last_digits_before(cursor, rest, integer_digits);
    if (lone_zero) *--cursor = '0';
    if (negative) *--cursor = '-';
    if (!fits) *--cursor = '%';
    return static_cast<std::size_t>(length);
}

using field_digits::BLANK_BYTES;
using field_digits::NO_HEAD_WORD;
using field_digits::WORD_DIGITS;
using field_digits::WORD_LIMIT;
static_assert(MAX_QUICK_WIDTH == MAX_KEPT_WIDTH);
constexpr std::size_t WORD_BLANKS = 32;  // the blanks before a word, for up to 40 positions
static_assert(WORD_BLANKS + WORD_DIGITS >= MAX_QUICK_WIDTH && WORD_BLANKS <= QUICK_COPY);

// Division by 10^D, D = 1 .. 8, of a number below 2^54 (the units are at
// most 10^16) by the upper half of one product: with m = ceil(2^k / 10^D)
// and k = 64 + floor(log2 10^D), m fits 64 bits, and its error
// m 10^D - 2^k, below 10^D <= 2^(k - 54), keeps every quotient exact.
struct Reciprocal {
    std::uint64_t factor = 0;
    int shift = 0;  // of the upper half
};
constexpr auto RECIPROCALS = [] {
    std::array<Reciprocal, WORD_DIGITS + 1> table{};
    for (int decimals = 1; decimals <= WORD_DIGITS; ++decimals) {
        const std::uint64_t divisor = power_of_ten(decimals);
        const int shift = static_cast<int>(std::bit_width(divisor)) - 1;
        const Wide power = Wide{1} << (64 + shift);
        table[static_cast<std::size_t>(decimals)] = {
            static_cast<std::uint64_t>((power + divisor - 1) / divisor), shift};
    }
    return table;
}();

using field_digits::put_in_words;

// The units split at the point into the digit words of QuickDigits. False
// where the whole part has more than eight digits or the field more than
// eight decimals.
bool split_units(bool negative, std::uint64_t units, int decimals, QuickDigits& digits) {
    if (!DIGIT_WORDS_IN_MEMORY_ORDER || decimals > WORD_DIGITS) return false;
    std::uint64_t whole = units;
    std::uint64_t fraction = 0;
    if (decimals > 0) {
        const Reciprocal& reciprocal = RECIPROCALS[static_cast<std::size_t>(decimals)];
        whole = static_cast<std::uint64_t>((static_cast<Wide>(units) * reciprocal.factor) >> 64) >>
                reciprocal.shift;
        fraction = units - whole * power_of_ten(decimals);
    }
    return put_in_words(whole, fraction, decimals, negative, digits);
}

using field_digits::split_directly;

// The digits in a field of at least one integer position that they fit,
// written in stores of whole words: the integer positions (blanks, sign,
// lone "0" and digits) as one word from the digits' with its leading zeros
// made blanks, then the point and the decimals as a word. 0 where they do
// not fit (the "%" forms, which put_units writes).
inline std::size_t put_digits(const QuickDigits& digits, const MaskField& field, char* out) {
    const int positions = field.integer_positions;
    const int sign = digits.negative ? 1 : 0;
    if (positions < 1 || digits.integer_digits + sign > positions) return 0;
    const bool lone_zero = digits.integer_digits == 0 && positions - sign >= 1;
    const int shown = digits.integer_digits + (lone_zero ? 1 : 0);
    // The bytes before the digits shown.
    const std::uint64_t leading = shown >= WORD_DIGITS ? 0 : ~std::uint64_t{0} >> (8 * shown);
    std::uint64_t head = ((digits.integer_word | ZERO_BYTES) & ~leading) | (BLANK_BYTES & leading);
    if (positions <= WORD_DIGITS) {
        head >>= 8 * (WORD_DIGITS - positions);  // its last `positions` bytes first
        std::memcpy(out, &head, sizeof head);
    } else {
        std::memcpy(out, BLANK_BUFFER.data(), WORD_BLANKS);
        std::memcpy(out + positions - WORD_DIGITS, &head, sizeof head);
    }
    if (digits.negative) out[positions - shown - 1] = '-';
    if (!field.has_point) return static_cast<std::size_t>(positions);
    out[positions] = '.';
    const int decimals = field.decimals;
    if (decimals > 0) {
        const std::uint64_t tail =
            (digits.decimal_word | ZERO_BYTES) >> (8 * (WORD_DIGITS - decimals));
        std::memcpy(out + positions + 1, &tail, sizeof tail);
    }
    return static_cast<std::size_t>(positions + 1 + decimals);
}

// Fields the quick path takes: not too wide, and decimals only after a point.
bool quick_shape(const MaskField& field) {
    return field_width(field) <= MAX_QUICK_WIDTH && (field.has_point || field.decimals == 0);
}

// The value by the general way of the quick path (put_units).
std::size_t quick_field_in_general(double value, const MaskField& field, char* out) {
    if (!quick_shape(field) || !std::isfinite(value)) return 0;
    const QuickUnits quick = quick_units(std::fabs(value), field.decimals);
    if (!quick.decided) return 0;
    return put_units(std::signbit(value), quick.units, field, out);
}

// The quick path through a memo of the value's digits: they serve a field
// of the same decimals for the same value (so are the units the same),
// whatever its width, which decides only where they go.
std::size_t quick_field(double value, const MaskField& field, char* out, QuickFieldMemo& memo) {
    if (!quick_shape(field)) return 0;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (!memo.holds || memo.bits != bits || memo.decimals != field.decimals) {
        memo.holds = false;
        memo.bits = bits;
        memo.decimals = field.decimals;
        const bool negative = std::signbit(value);
        if (!split_directly(std::fabs(value), negative, field.decimals, memo.digits)) {
            if (!std::isfinite(value)) return 0;
            const QuickUnits quick = quick_units(std::fabs(value), field.decimals);
            if (!quick.decided) return 0;
            if (!split_units(negative, quick.units, field.decimals, memo.digits)) {
                return put_units(negative, quick.units, field, out);
            }
        }
        memo.holds = true;
    }
    std::size_t length = place_head_word(memo.digits, field, out);
    if (length == 0) length = put_digits(memo.digits, field, out);
    return length != 0 ? length : quick_field_in_general(value, field, out);
}
#else
std::size_t quick_field(double, const MaskField&, char*, QuickFieldMemo& memo) {
    memo.holds = false;
    return 0;
}
#endif

std::string_view render(double value, const MaskField& field, NumberText& out, bool quick) {
    out.size = 0;
    Appender text{out};
    bool negative = std::signbit(value);
    if (!std::isfinite(value)) {
        render_not_finite(value, field, text);
        return out.view();
    }

    if (quick) {
        QuickFieldMemo memo;
        out.size = quick_field(value, field, out.data, memo);
        if (out.size != 0) return out.view();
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

}  // namespace

std::size_t render_field_quick(double value, const MaskField& field, char* out) {
    QuickFieldMemo memo;
    return quick_field(value, field, out, memo);
}

std::size_t render_field_quick_afresh(double value, const MaskField& field, char* out,
                                      QuickFieldMemo& memo) {
    return quick_field(value, field, out, memo);
}

std::string_view render_field(double value, const MaskField& field, NumberText& out) {
    return render(value, field, out, true);
}

std::string_view render_field_by_expansion(double value, const MaskField& field, NumberText& out) {
    return render(value, field, out, false);
}

}  // namespace stormsewer
