// Fuzz target: the numeric masks and the free format, over any bit patterns
// of singles and doubles, through every mask the program writes.
//
// Input layout: byte 0 chooses the mask; bytes 1 and 2 say, bit by bit, which
// values are doubles (1) and which singles (0); the rest are the values, 8 or
// 4 bytes each (the machine's byte order). Up to twice as many values as the
// mask has fields make one row, so the mask also wraps.
//
// Checked for every value: the rendered field is exactly the field's width
// unless it begins with "%"; "%" appears exactly when the digits do not fit;
// the text reads back as the value, to half a unit of the last decimal (or of
// the mantissa's last digit in the exponent form); INF and NAN carry the sign
// bit. The free format is never longer than 24 characters, keeps the sign
// place, uses the exponent form exactly where "%g" does, and reads back to 7
// (16) significant digits. A whole row is its fields and the mask's blanks,
// ended by CR LF.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "program_masks.h"
#include "text/free_format.h"
#include "text/numeric_mask.h"
#include "text/text_channel.h"

namespace {

using namespace stormsewer;

constexpr const std::string_view* MASKS = fuzzing::PROGRAM_MASKS;
constexpr std::size_t MASK_COUNT = fuzzing::PROGRAM_MASK_COUNT;

constexpr std::size_t FREE_FORMAT_LONGEST = 24;

[[noreturn]] void fail(const char* what, std::string_view text, double value) {
    std::fprintf(stderr, "fuzz_masks: %s: «%.*s» for %.17g\n", what, static_cast<int>(text.size()),
                 text.data(), value);
    std::abort();
}

bool is_digit(char character) { return character >= '0' && character <= '9'; }

bool all_digits(std::string_view text) {
    for (char character : text) {
        if (!is_digit(character)) return false;
    }
    return true;
}

double parse(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        fail("not a number", text, 0);
    }
    return value;
}

// --- masks ---

// The system's masks: runs of "#" with at most one point, single blanks
// between them. Segment i is the text after field i (the last one may be
// empty, or a blank for the slope row).
struct MaskLayout {
    std::vector<MaskField> fields;
    std::vector<std::string_view> after;
};

MaskLayout layout_of(std::string_view mask) {
    MaskLayout layout;
    std::size_t at = 0;
    while (at < mask.size()) {
        MaskField field;
        for (; at < mask.size() && mask[at] != ' '; ++at) {
            if (mask[at] == '.') {
                field.has_point = true;
            } else {
                ++(field.has_point ? field.decimals : field.integer_positions);
            }
        }
        const std::size_t start = at;
        while (at < mask.size() && mask[at] == ' ') ++at;
        layout.fields.push_back(field);
        layout.after.push_back(mask.substr(start, at - start));
    }
    return layout;
}

int width_of(const MaskField& field) {
    return field.integer_positions + (field.has_point ? 1 + field.decimals : 0);
}

void check_not_finite(std::string_view text, double value, const MaskField& field) {
    const std::string word =
        std::string(std::signbit(value) ? "-" : "") + (std::isnan(value) ? "NAN" : "INF");
    std::string_view rest = text;
    if (static_cast<int>(word.size()) > width_of(field)) {
        if (rest.empty() || rest[0] != '%') fail("a wide INF/NAN without %", text, value);
        rest.remove_prefix(1);
    } else {
        while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    }
    if (rest != word) fail("INF/NAN written wrongly", text, value);
}

// "%", the sign place, P - 1 integer digits (the first not 0), the point and
// D decimals, "E+", one digit or "%" and more digits.
void check_exponent_form(std::string_view text, double value, const MaskField& field) {
    const int p = field.integer_positions;
    const int d = field.decimals;
    const std::size_t mantissa_length =
        static_cast<std::size_t>(p - 1 + (field.has_point ? 1 + d : 0));
    if (text.size() < 2 + mantissa_length + 3 || text[0] != '%')
        fail("a short exponent form", text, value);
    if (text[1] != (std::signbit(value) ? '-' : ' '))
        fail("the exponent form's sign place", text, value);
    const std::string_view mantissa = text.substr(2, mantissa_length);
    const std::string_view integers = mantissa.substr(0, static_cast<std::size_t>(p - 1));
    if (!all_digits(integers) || integers[0] == '0')
        fail("the mantissa's integer digits", text, value);
    if (field.has_point) {
        if (mantissa[static_cast<std::size_t>(p - 1)] != '.' ||
            !all_digits(mantissa.substr(static_cast<std::size_t>(p)))) {
            fail("the mantissa's decimals", text, value);
        }
    }
    std::string_view exponent = text.substr(2 + mantissa_length);
    if (exponent.substr(0, 2) != "E+") fail("no E+", text, value);
    exponent.remove_prefix(2);
    if (exponent.size() > 1) {
        if (exponent[0] != '%') fail("a long exponent without %", text, value);
        exponent.remove_prefix(1);
        if (exponent.size() < 2 || exponent[0] == '0') fail("the long exponent", text, value);
    }
    if (exponent.empty() || !all_digits(exponent)) fail("the exponent's digits", text, value);

    // Needed only when the integer digits and the sign pass P by more than 3.
    const double magnitude = std::fabs(value);
    const int sign_place = std::signbit(value) ? 1 : 0;
    const double smallest = std::pow(10.0, p + 3 - sign_place) - 0.5 * std::pow(10.0, -d);
    if (magnitude < smallest * (1 - 1e-15))
        fail("an exponent form for a value that fits", text, value);

    // The mantissa keeps P - 1 + D significant digits of the value.
    // Compared at the mantissa's scale, so that values near the largest
    // double do not overflow.
    const double read = parse(mantissa);
    const double scaled = magnitude / std::pow(10.0, parse(exponent));
    const int kept = p - 1 + d;
    const double tolerance = scaled * (0.5 * std::pow(10.0, 1 - kept) + 1e-14);
    if (std::fabs(read - scaled) > tolerance)
        fail("the exponent form reads back wrong", text, value);
}

// The fixed forms, padded or after "%": blanks, sign, digits, point, D decimals.
void check_fixed_form(std::string_view text, double value, const MaskField& field) {
    const bool overflow = text[0] == '%';
    std::string_view rest = text.substr(overflow ? 1 : 0);
    if (!overflow) {
        while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    }
    const bool negative = !rest.empty() && rest[0] == '-';
    if (negative != std::signbit(value)) fail("the sign does not follow the sign bit", text, value);
    if (negative) rest.remove_prefix(1);
    const std::size_t point = rest.find('.');
    const std::string_view integers = rest.substr(0, point);
    if (integers.empty() || !all_digits(integers)) fail("the integer digits", text, value);
    if (field.has_point) {
        if (point == std::string_view::npos ||
            rest.size() - point - 1 != static_cast<std::size_t>(field.decimals) ||
            !all_digits(rest.substr(point + 1))) {
            fail("the decimals", text, value);
        }
    } else if (point != std::string_view::npos) {
        fail("a point in a field without one", text, value);
    }

    // The integer digits and the sign fit the field exactly when no "%".
    const int integer_digits = integers == "0" ? 0 : static_cast<int>(integers.size());
    if (integers.size() > 1 && integers[0] == '0') fail("a leading zero", text, value);
    const int needed = integer_digits + (negative ? 1 : 0);
    const int p = field.integer_positions;
    if (overflow ? (needed <= p || needed > p + 3) : needed > p)
        fail("the overflow rule", text, value);

    // Half a unit of the last decimal, after the rounding to 16 digits.
    const double read = parse(rest);
    const double magnitude = std::fabs(value);
    const double tolerance = 0.5 * std::pow(10.0, -field.decimals) * (1 + 1e-9) + magnitude * 6e-16;
    if (std::fabs(read - magnitude) > tolerance) fail("the field reads back wrong", text, value);
}

void check_field(std::string_view text, double value, const MaskField& field) {
    const int width = width_of(field);
    if (text.empty()) fail("an empty field", text, value);
    if (text[0] == '%') {
        if (static_cast<int>(text.size()) <= width) fail("a % form that is not wider", text, value);
    } else if (static_cast<int>(text.size()) != width) {
        fail("a field not exactly its width", text, value);
    }
    if (!std::isfinite(value)) {
        check_not_finite(text, value, field);
    } else if (text.find('E') != std::string_view::npos) {
        check_exponent_form(text, value, field);
    } else {
        check_fixed_form(text, value, field);
    }
}

// --- free format ---

// "%.7g" / "%.16g" with the sign place: a blank or "-", then either plain
// digits or d.ddd e±XX, no trailing zeros after a point, no trailing point.
void check_free_format(std::string_view text, double value, int digits) {
    if (text.size() > FREE_FORMAT_LONGEST) fail("a free format longer than 24", text, value);
    if (text.empty() || text[0] != (std::signbit(value) ? '-' : ' ')) {
        fail("the free format's sign place", text, value);
    }
    const std::string_view body = text.substr(1);
    if (std::isnan(value) || std::isinf(value)) {
        if (body != (std::isnan(value) ? "nan" : "inf"))
            fail("inf/nan in free format", text, value);
        return;
    }
    const std::size_t e = body.find('e');
    const std::string_view mantissa = body.substr(0, e);
    const std::size_t point = mantissa.find('.');
    if (point != std::string_view::npos &&
        (point + 1 == mantissa.size() || mantissa.back() == '0')) {
        fail("trailing zeros or point", text, value);
    }
    // X: the power of ten of the first digit of the rounded value.
    int x = 0;
    if (e != std::string_view::npos) {
        if (point != std::string_view::npos && point != 1)
            fail("an exponent form's mantissa", text, value);
        const std::string_view exponent = body.substr(e + 1);
        if (exponent.size() < 3 || (exponent[0] != '+' && exponent[0] != '-')) {
            fail("an exponent of fewer than two digits", text, value);
        }
        x = static_cast<int>(parse(exponent.substr(1)));
        if (exponent[0] == '-') x = -x;
        if (x >= -4 && x < digits)
            fail("an exponent form where %g writes plain digits", text, value);
    } else if (value != 0) {
        const std::string_view integers = mantissa.substr(0, point);
        if (integers != "0") {
            x = static_cast<int>(integers.size()) - 1;
        } else {
            const std::size_t first = mantissa.find_first_not_of('0', point + 1);
            x = -static_cast<int>(first - point);
        }
        if (x < -4 || x >= digits)
            fail("plain digits where %g writes an exponent form", text, value);
    }
    // Compared at the mantissa's scale (the power of ten taken in two
    // halves), so that neither the largest nor the smallest doubles overflow.
    const double read = std::fabs(parse(mantissa));
    double scaled = std::fabs(value);
    if (e != std::string_view::npos)
        scaled = scaled / std::pow(10.0, x / 2) / std::pow(10.0, x - x / 2);
    const double tolerance = scaled * (0.5 * std::pow(10.0, 1 - digits) + 1e-15);
    if (std::fabs(read - scaled) > tolerance) fail("the free format reads back wrong", text, value);
}

void check_int16(std::int16_t value) {
    NumberText rendered;
    const std::string_view text = free_format_int16(value, rendered);
    const std::string expected = (value < 0 ? "" : " ") + std::to_string(value) + " ";
    if (text != expected) fail("a 16-bit item written wrongly", text, value);
}

// --- a row ---

struct Value {
    double value;
    Precision precision;
};

void check_row(std::string_view mask, const std::vector<Value>& values) {
    const MaskLayout layout = layout_of(mask);
    TextChannel report = memory_channel(0);
    TextChannel console = memory_channel(80);
    NumericMask report_mask;
    NumericMask console_mask;
    start_mask(report_mask, mask);
    start_mask(console_mask, mask);
    std::string expected;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool last = i + 1 == values.size();
        const Value& entry = values[i];
        write_masked(report, report_mask, entry.value, entry.precision, last);
        write_masked(console, console_mask, entry.value, entry.precision, last);

        const std::size_t field_index = i % layout.fields.size();
        const MaskField& field = layout.fields[field_index];
        NumberText rendered;
        const std::string_view text = render_field(entry.value, field, rendered);
        check_field(text, entry.value, field);
        expected += text;
        expected += layout.after[field_index];

        NumberText free;
        if (entry.precision == Precision::single) {
            const float single = static_cast<float>(entry.value);
            check_free_format(free_format_single(single, free), single, 7);
        } else {
            check_free_format(free_format_double(entry.value, free), entry.value, 16);
        }
    }
    finish_mask(report, report_mask);
    finish_mask(console, console_mask);
    expected += LINE_END;
    if (report.pending != expected) fail("the row is not its fields and blanks", report.pending, 0);
    if (console.pending != expected) fail("the console row differs", console.pending, 0);
    if (report.column != 0 || console.column != 0)
        fail("a row left the column off 0", report.pending, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::string_view mask = MASKS[data[0] % MASK_COUNT];
    const unsigned doubles = static_cast<unsigned>(data[1]) | static_cast<unsigned>(data[2]) << 8;
    const std::size_t field_count = layout_of(mask).fields.size();

    std::vector<Value> values;
    std::size_t at = 3;
    while (values.size() < 2 * field_count) {
        const bool is_double = (doubles >> (values.size() % 16)) & 1u;
        if (is_double) {
            if (size - at < sizeof(double)) break;
            double value;
            std::memcpy(&value, data + at, sizeof value);
            at += sizeof value;
            values.push_back({value, Precision::double_precision});
        } else {
            if (size - at < sizeof(float)) break;
            float value;
            std::memcpy(&value, data + at, sizeof value);
            at += sizeof value;
            values.push_back({static_cast<double>(value), Precision::single});
        }
    }
    if (values.empty()) return 0;
    check_row(mask, values);

    // The same bytes as 16-bit items.
    for (std::size_t i = 3; i + 1 < size; i += 2) {
        std::int16_t value;
        std::memcpy(&value, data + i, sizeof value);
        check_int16(value);
    }
    return 0;
}
