// Free format through std::to_chars: with chars_format::general and an
// explicit precision it is the "%g" conversion of the "C" locale, whatever
// locale the user has (the shorter of fixed and exponent notation, trailing
// zeros dropped, at least two exponent digits, "inf"/"nan" by the sign bit).
// Singles of ordinary size take a quick way in integers that writes the same
// characters (QuickSingle; its look-up of the singles it wrote last is in
// the header); the library decides every other value.
#include "text/free_format.h"

#include <charconv>
#include <cmath>

namespace stormsewer {

namespace {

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

#if defined(__SIZEOF_INT128__)
// The magnitude m x 2^e scaled by 10^k and rounded to an integer, a half to
// the even neighbour, as the library rounds.
inline std::uint64_t QuickSingle::scaled_to_nearest(std::uint64_t mantissa, int binary_exponent,
                                                    int k) {
    if (k >= 0) {
        const Wide scaled = static_cast<Wide>(mantissa) * power_of_ten(k);
        if (binary_exponent >= 0) return static_cast<std::uint64_t>(scaled << binary_exponent);
        const int shift = -binary_exponent;
        const auto whole = static_cast<std::uint64_t>(scaled >> shift);
        const Wide remainder = scaled - (static_cast<Wide>(whole) << shift);
        const Wide half = static_cast<Wide>(1) << (shift - 1);
        const bool up = remainder > half || (remainder == half && (whole & 1) != 0);
        return whole + (up ? 1 : 0);
    }
    // k < 0 only for magnitudes of 10^7 and more, which are whole numbers.
    const std::uint64_t number = mantissa << binary_exponent;
    const std::uint64_t divisor = power_of_ten(-k);
    const std::uint64_t whole = number / divisor;
    const std::uint64_t remainder = number % divisor;
    const bool up = 2 * remainder > divisor || (2 * remainder == divisor && (whole & 1) != 0);
    return whole + (up ? 1 : 0);
}

std::size_t QuickSingle::write_afresh(float value, char* to) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    constexpr int EXPONENT_MASK = 0xFF;
    constexpr std::uint32_t HIDDEN_BIT = std::uint32_t{1} << SINGLE_MANTISSA_BITS;
    const auto biased = static_cast<int>(bits >> SINGLE_MANTISSA_BITS) & EXPONENT_MASK;
    if (biased == 0 || biased == EXPONENT_MASK) return 0;  // zero, subnormal, INF, NAN
    const std::uint64_t mantissa = (bits & (HIDDEN_BIT - 1)) | HIDDEN_BIT;
    // value = mantissa x 2^binary_exponent
    const int binary_exponent = biased - SINGLE_EXPONENT_BIAS - SINGLE_MANTISSA_BITS;

    // The decimal exponent X of the value is floor(log10 |value|): from the
    // binary exponent it is this estimate or one more.
    int exponent = ((biased - SINGLE_EXPONENT_BIAS) * 1233) >> 12;
    if (exponent < LOWEST_QUICK_EXPONENT || exponent > HIGHEST_QUICK_EXPONENT) return 0;
    std::uint64_t digits =
        scaled_to_nearest(mantissa, binary_exponent, SINGLE_DIGITS - 1 - exponent);
    if (digits >= SEVEN_DIGIT_LIMIT) {
        ++exponent;
        digits = scaled_to_nearest(mantissa, binary_exponent, SINGLE_DIGITS - 1 - exponent);
    }
    if (digits >= SEVEN_DIGIT_LIMIT) {  // rounded up to a power of ten
        digits = SEVEN_DIGIT_LOW;
        ++exponent;
    }
    if (digits < SEVEN_DIGIT_LOW || exponent < LOWEST_QUICK_EXPONENT ||
        exponent > HIGHEST_QUICK_EXPONENT) {
        return 0;
    }

    if (!DIGIT_WORDS_IN_MEMORY_ORDER) return 0;
    // The seven digits as characters in the first seven bytes of a word (the
    // eighth is the leading zero of eight digits, shifted out); the trailing
    // zeros are the zero bytes at its high end, and the first digit is not 0.
    const std::uint64_t word = eight_digits(digits);
    const int kept = SINGLE_DIGITS - (std::countl_zero(word) >> 3);
    const std::uint64_t text = (word | ZERO_BYTES) >> 8;

    // Every piece goes in as a whole word; what a word writes past the
    // characters is overwritten by the next piece or lies past the end,
    // within ROOM.
    char* cursor = to;
    *cursor++ = (bits >> 31) != 0 ? '-' : ' ';
    if (exponent < -4 || exponent >= SINGLE_DIGITS) {
        *cursor = static_cast<char>(text);
        if (kept > 1) {
            cursor[1] = '.';
            put_word(cursor + 2, text >> 8);
            cursor += 1 + kept;
        } else {
            ++cursor;
        }
        const int magnitude = exponent < 0 ? -exponent : exponent;
        const char exponent_text[4] = {'e', exponent < 0 ? '-' : '+',
                                       static_cast<char>('0' + magnitude / 10),
                                       static_cast<char>('0' + magnitude % 10)};
        std::memcpy(cursor, exponent_text, sizeof exponent_text);
        cursor += sizeof exponent_text;
    } else if (exponent >= 0) {
        const int integer_digits = exponent + 1;
        put_word(cursor, text);
        if (kept > integer_digits) {
            cursor[integer_digits] = '.';
            put_word(cursor + integer_digits + 1, text >> (8 * integer_digits));
            cursor += kept + 1;
        } else {
            cursor += integer_digits;
        }
    } else {
        // "0." and the zeros before the first digit, at most three.
        put_word(cursor, LEADING_ZEROS);
        cursor += 1 - exponent;
        put_word(cursor, text);
        cursor += kept;
    }
    return static_cast<std::size_t>(cursor - to);
}
#else
std::size_t QuickSingle::write_afresh(float, char*) { return 0; }
#endif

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
