// Conversions of a scanned number field into a single, a double or a 16-bit
// integer: decimal numbers correctly rounded, integers of any length, and the
// &H, &O and &B bases. Nothing here depends on the locale.
#include "text/field_reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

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

bool is_decimal_field(const ScannedField& field) {
    constexpr std::size_t LONGEST_INTEGER_FIELD = 18;
    if (field.real) return true;
    return field.characters.size() > LONGEST_INTEGER_FIELD && !field.characters.starts_with('&');
}

template <typename Real>
Real field_to_real(const ScannedField& field) {
    const std::string_view text = field.characters;
    if (is_based(text)) return static_cast<Real>(based_value(text));
    if (is_decimal_field(field)) return decimal_value<Real>(text);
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

float field_to_single(const ScannedField& field) { return field_to_real<float>(field); }

double field_to_double(const ScannedField& field) { return field_to_real<double>(field); }

std::int16_t field_to_int16(const ScannedField& field) {
    const std::string_view text = field.characters;
    if (is_based(text)) return low_16_bits(based_value(text));
    if (field.real) {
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
