// Conversions of a scanned number field into a single, a double or a 16-bit
// integer: decimal numbers correctly rounded, integers of any length, and the
// &H, &O and &B bases. Nothing here depends on the locale.
#include "text/field_reader.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <type_traits>

namespace stormsewer {

namespace {

bool is_digit(char character) { return character >= '0' && character <= '9'; }

std::size_t skip_leading_blanks(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    return at;
}

// Steps over an optional sign at `at`; true when it is a minus.
bool take_sign(std::string_view text, std::size_t& at) {
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return false;
    return text[at++] == '-';
}

// The longest leading decimal number of a field: blanks, an optional sign,
// digits with an optional point (at least one digit), and an exponent only
// when it has digits.
struct DecimalPrefix {
    bool found = false;
    bool negative = false;
    std::string_view unsigned_part;  // digits, point and exponent, no sign
    // Power of ten of the first significant digit (a rough magnitude) for
    // telling overflow from underflow.
    long long magnitude = 0;
};

DecimalPrefix find_decimal(std::string_view text) {
    DecimalPrefix prefix;
    std::size_t at = skip_leading_blanks(text);
    prefix.negative = take_sign(text, at);
    const std::size_t start = at;
    long long integer_digits = 0;
    long long leading_fraction_zeros = 0;
    bool significant = false;
    bool any_digit = false;
    while (at < text.size() && is_digit(text[at])) {
        if (text[at] != '0') significant = true;
        if (significant) ++integer_digits;
        any_digit = true;
        ++at;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && is_digit(text[at])) {
            if (!significant) {
                if (text[at] == '0') {
                    ++leading_fraction_zeros;
                } else {
                    significant = true;
                }
            }
            any_digit = true;
            ++at;
        }
    }
    if (!any_digit) return prefix;

    long long exponent = 0;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        std::size_t exponent_at = at + 1;
        const bool exponent_negative = take_sign(text, exponent_at);
        if (exponent_at < text.size() && is_digit(text[exponent_at])) {
            constexpr long long SATURATION = 1'000'000'000;
            while (exponent_at < text.size() && is_digit(text[exponent_at])) {
                if (exponent < SATURATION) exponent = exponent * 10 + (text[exponent_at] - '0');
                ++exponent_at;
            }
            if (exponent_negative) exponent = -exponent;
            at = exponent_at;
        }
    }
    prefix.found = true;
    prefix.unsigned_part = text.substr(start, at - start);
    prefix.magnitude =
        integer_digits > 0 ? integer_digits - 1 + exponent : -leading_fraction_zeros - 1 + exponent;
    return prefix;
}

// The limits within which a decimal is its digits as an integer times or
// over a power of ten, both held exactly in Real: one multiplication or
// division then rounds correctly, as the full conversion does.
template <typename Real>
struct ExactDecimal;
template <>
struct ExactDecimal<float> {
    static constexpr std::uint64_t MOST_DIGITS_VALUE = std::uint64_t{1} << 24;
    static constexpr int MOST_POWER = 10;
};
template <>
struct ExactDecimal<double> {
    static constexpr std::uint64_t MOST_DIGITS_VALUE = std::uint64_t{1} << 53;
    static constexpr int MOST_POWER = 22;
};

template <typename Real>
constexpr std::array<Real, ExactDecimal<Real>::MOST_POWER + 1> EXACT_POWERS = [] {
    std::array<Real, ExactDecimal<Real>::MOST_POWER + 1> powers{};
    Real power = 1;
    for (Real& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// A decimal beyond the exact singles (more digits than a single holds, or a
// power of ten past them), its digits and power within the exact doubles:
// the double nearest to it comes of one operation, and the single nearest
// to that double is the single nearest to the decimal, unless the double
// is a midpoint between two singles (false then: the decimal itself may lie
// to either side). A midpoint strictly between the decimal and the double
// would be a double nearer to the decimal. The value is 0 or lies between
// 10^-22 and 2^53 x 10^22, where every single is normal: a midpoint is a
// double whose bits past a single's 24 are 1 and then zeros.
bool single_by_way_of_double(bool negative, std::uint64_t digits_value, int power, float& value) {
    if (digits_value > ExactDecimal<double>::MOST_DIGITS_VALUE ||
        power < -ExactDecimal<double>::MOST_POWER || power > ExactDecimal<double>::MOST_POWER) {
        return false;
    }
    const auto exact_digits = static_cast<double>(digits_value);
    const double nearest =
        power < 0 ? exact_digits / EXACT_POWERS<double>[static_cast<std::size_t>(-power)]
                  : exact_digits * EXACT_POWERS<double>[static_cast<std::size_t>(power)];
    constexpr int DROPPED_BITS =
        std::numeric_limits<double>::digits - std::numeric_limits<float>::digits;
    constexpr std::uint64_t DROPPED = (std::uint64_t{1} << DROPPED_BITS) - 1;
    constexpr std::uint64_t HALF = std::uint64_t{1} << (DROPPED_BITS - 1);
    if ((std::bit_cast<std::uint64_t>(nearest) & DROPPED) == HALF) return false;
    const auto single = static_cast<float>(nearest);
    value = negative ? -single : single;
    return true;
}

// The common decimal field, read in one pass: blanks, a sign, digits with
// a point, and no exponent; anything after the digits but an E or e ends
// the number as it does for find_decimal. Its value is the digits as an
// integer over a power of ten when both lie within the limits; false when
// the full conversion is needed.
template <typename Real>
bool quick_decimal(std::string_view text, Real& value) {
    constexpr int MOST_DIGITS = 19;  // their value fits 64 bits
    std::size_t at = skip_leading_blanks(text);
    const bool negative = take_sign(text, at);
    std::uint64_t digits_value = 0;
    int digits = 0;
    int power = 0;
    bool after_point = false;
    for (; at < text.size(); ++at) {
        const char character = text[at];
        if (is_digit(character)) {
            digits_value = digits_value * 10 + static_cast<std::uint64_t>(character - '0');
            ++digits;
            if (after_point) --power;
        } else if (character == '.' && !after_point) {
            after_point = true;
        } else {
            if (character == 'E' || character == 'e') return false;
            break;
        }
    }
    if (digits == 0 || digits > MOST_DIGITS) return false;
    while (digits_value > ExactDecimal<Real>::MOST_DIGITS_VALUE && digits_value % 10 == 0) {
        digits_value /= 10;
        ++power;
    }
    if (digits_value > ExactDecimal<Real>::MOST_DIGITS_VALUE ||
        power < -ExactDecimal<Real>::MOST_POWER || power > ExactDecimal<Real>::MOST_POWER) {
        if constexpr (std::is_same_v<Real, float>) {
            return single_by_way_of_double(negative, digits_value, power, value);
        } else {
            return false;
        }
    }
    const auto exact_digits = static_cast<Real>(digits_value);
    const Real magnitude = power < 0
                               ? exact_digits / EXACT_POWERS<Real>[static_cast<std::size_t>(-power)]
                               : exact_digits * EXACT_POWERS<Real>[static_cast<std::size_t>(power)];
    value = negative ? -magnitude : magnitude;
    return true;
}

// Correctly rounded directly to the item's precision. A value beyond the
// range becomes infinite, one below the smallest becomes 0, each with its sign.
template <typename Real>
Real decimal_value(std::string_view text) {
    const DecimalPrefix prefix = find_decimal(text);
    if (!prefix.found) return Real(0);
    Real value = 0;
    const char* first = prefix.unsigned_part.data();
    const char* last = first + prefix.unsigned_part.size();
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = prefix.magnitude > 0 ? std::numeric_limits<Real>::infinity() : Real(0);
    } else if (result.ec != std::errc()) {
        value = 0;
    }
    return prefix.negative ? -value : value;
}

// Sign and the longest run of decimal digits after leading blanks; each
// caller keeps the digits in the width its item needs.
struct IntegerDigits {
    bool negative = false;
    std::string_view digits;
};

IntegerDigits find_integer(std::string_view text) {
    IntegerDigits integer;
    std::size_t at = skip_leading_blanks(text);
    integer.negative = take_sign(text, at);
    const std::size_t start = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    integer.digits = text.substr(start, at - start);
    return integer;
}

// A field of "&" and at least one more character: &H, &O, &B (either case)
// name the base, any other character starts an octal number at once. The
// value is the longest run of valid digits, wrapping modulo 2^64.
bool is_based(std::string_view text) { return text.size() >= 2 && text[0] == '&'; }

std::uint64_t based_value(std::string_view text) {
    std::string_view digits = text.substr(1);
    unsigned base = 8;
    switch (digits[0]) {
        case 'H':
        case 'h':
            base = 16;
            digits.remove_prefix(1);
            break;
        case 'O':
        case 'o': digits.remove_prefix(1); break;
        case 'B':
        case 'b':
            base = 2;
            digits.remove_prefix(1);
            break;
        default: break;
    }
    std::uint64_t value = 0;
    for (char character : digits) {
        unsigned digit = 0;
        if (character >= '0' && character <= '9') {
            digit = static_cast<unsigned>(character - '0');
        } else if (character >= 'A' && character <= 'F') {
            digit = static_cast<unsigned>(character - 'A' + 10);
        } else if (character >= 'a' && character <= 'f') {
            digit = static_cast<unsigned>(character - 'a' + 10);
        } else {
            break;
        }
        if (digit >= base) break;
        value = value * base + digit;
    }
    return value;
}

constexpr std::size_t LONGEST_INTEGER_FIELD = 18;

bool is_decimal_field(std::string_view text, bool real) {
    if (real) return true;
    return text.size() > LONGEST_INTEGER_FIELD && !text.starts_with('&');
}

template <typename Real>
Real field_to_real(std::string_view text, bool real) {
    // The common integer field, plain digits: their value at once, as the
    // run of digits below gives it.
    if (!real && !text.empty() && text.size() <= LONGEST_INTEGER_FIELD) {
        std::int64_t value = 0;
        std::size_t at = 0;
        while (at < text.size() && is_digit(text[at])) value = value * 10 + (text[at++] - '0');
        if (at == text.size()) return static_cast<Real>(value);
    }
    if (is_based(text)) return static_cast<Real>(based_value(text));
    if (is_decimal_field(text, real)) {
        Real value = 0;
        return quick_decimal(text, value) ? value : decimal_value<Real>(text);
    }
    // At most 18 digits: the run fits a 64-bit integer, which is then rounded
    // to the item's precision, ties to even.
    const IntegerDigits integer = find_integer(text);
    std::int64_t value = 0;
    for (char digit : integer.digits) value = value * 10 + (digit - '0');
    return static_cast<Real>(integer.negative ? -value : value);
}

std::int16_t low_16_bits(std::uint64_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

}  // namespace

float decimal_in_full_single(std::string_view text) { return decimal_value<float>(text); }

double decimal_in_full_double(std::string_view text) { return decimal_value<double>(text); }

bool quick_decimal_single(std::string_view text, float& value) {
    return quick_decimal(text, value);
}

bool quick_decimal_double(std::string_view text, double& value) {
    return quick_decimal(text, value);
}

float field_to_single(const ScannedField& field) {
    return field_to_real<float>(field.characters, field.real);
}

double field_to_double(const ScannedField& field) {
    return field_to_real<double>(field.characters, field.real);
}

std::int16_t field_to_int16(const ScannedField& field) {
    return field_text_to_int16(field.characters, field.real);
}

float field_text_to_single(std::string_view text, bool real) {
    return field_to_real<float>(text, real);
}

double field_text_to_double(std::string_view text, bool real) {
    return field_to_real<double>(text, real);
}

std::int16_t field_text_to_int16(std::string_view text, bool real) {
    if (is_based(text)) return low_16_bits(based_value(text));
    if (real) {
        const double value = decimal_value<double>(text);
        constexpr double LOWEST = std::numeric_limits<std::int16_t>::min();
        constexpr double HIGHEST = std::numeric_limits<std::int16_t>::max();
        // Nearest integer, halves to the even neighbour (the default
        // rounding mode); NaN fails both comparisons.
        const double rounded = std::nearbyint(value);
        if (!(rounded >= LOWEST && rounded <= HIGHEST))
            return std::numeric_limits<std::int16_t>::min();
        return static_cast<std::int16_t>(rounded);
    }
    // Any length of digits: kept modulo 65536 as they come.
    const IntegerDigits integer = find_integer(text);
    std::uint32_t value = 0;
    for (char digit : integer.digits)
        value = (value * 10 + static_cast<std::uint32_t>(digit - '0')) & 0xFFFFu;
    if (integer.negative) value = (0x10000u - value) & 0xFFFFu;
    return low_16_bits(value);
}

}  // namespace stormsewer
