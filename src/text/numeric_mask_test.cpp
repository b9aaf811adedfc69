#include "text/numeric_mask.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace stormsewer {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One value through a mask of one field, without the line end.
std::string render(std::string_view field, double value, Precision precision) {
    TextChannel channel = memory_channel();
    write_masked_row(channel, field, {MaskValue{value, precision}});
    std::string text = channel.pending;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    text.resize(text.size() - 2);
    return text;
}

struct FieldCase {
    const char* field;
    double value;
    const char* expected;
};

void expect_cases(const std::vector<FieldCase>& cases, Precision precision) {
    for (const FieldCase& c : cases) {
        std::string written = render(c.field, c.value, precision);
        EXPECT_EQ(written, c.expected)
            << "field \"" << c.field << "\" value " << c.value
            << (precision == Precision::single ? " (single)" : " (double)");
        if (written.empty() || written[0] != '%') {
            EXPECT_EQ(written.size(), std::string_view(c.field).size())
                << c.field << " " << c.value;
        }
    }
}

// The worked examples give the same text whether the value is held in single
// or in double precision.
TEST(RenderField, WorkedExamples) {
    const std::vector<FieldCase> cases = {
        {"###.###", 3.14159, "  3.142"},
        {"##.##", 0.5, " 0.50"},
        {"##.##", -0.5, "-0.50"},
        {"##.##", 0.125, " 0.13"},
        {"###", 2.5, "  3"},
        {"###", 3.5, "  4"},
        {"##############", -123.5, "          -124"},
        {"#######.##", 0, "      0.00"},
        {"###.###", -0.0004, " -0.000"},
        {"##.#####", 0.00001234, " 0.00001"},
        {"##.##", 12345.6, "%12345.60"},
        {"##.##", -12.5, "%-12.50"},
        {"##.##", 99.999, "%100.00"},
        {"###.##", 999.996, "%1000.00"},
        {"###", 1234, "%1234"},
        {"##.###", 123456.5, "% 1.235E+5"},
        {"##.###", 10000000000, "% 1.000E+%10"},
        {"###.##", -1000000, "%-10.00E+5"},
        {"###.##", INF, "   INF"},
    };
    expect_cases(cases, Precision::double_precision);
    expect_cases(cases, Precision::single);
}

TEST(RenderField, SignZeroAndRoundingEdges) {
    const std::vector<FieldCase> cases = {
        // The sign bit decides, also for values that round to zero.
        {"##.##", -0.004, "-0.00"},
        {"##.##", -0.0, "-0.00"},
        {"##.##", 0.004, " 0.00"},
        {"##.##", 0.0, " 0.00"},
        {"###", -0.4, " -0"},
        // Halves round away from zero.
        {"##.##", -0.125, "-0.13"},
        {"###", -2.5, " -3"},
        {"##.##", 0.005, " 0.01"},
        {"##.###", 9.9996, "10.000"},
        // A rounding carry that still fits, and one that overflows.
        {"###.##", 9.996, " 10.00"},
        {"##.##", -9.996, "%-10.00"},
        // Three positions short is the last "%" form; four is the exponent form.
        {"##.##", 123456.7, "% 1.23E+5"},
        {"###", 999999.4, "%999999"},
        {"###", 999999.5, "% 10E+5"},
        // The carry of the mantissa moves into the exponent.
        {"##.###", 999999.6, "% 1.000E+6"},
        {"###.##", 123456789, "% 12.35E+7"},
        {"##.###", -123456, "%-1.235E+5"},
        {"###", 1234567, "% 12E+5"},
        {"##.###", 1e30, "% 1.000E+%30"},
        // A field without decimals has no point; one with a point and no
        // decimals ends with it.
        {"#####", 42.5, "   43"},
        {"####.", 42.5, "  43."},
    };
    expect_cases(cases, Precision::double_precision);
}

TEST(RenderField, InfiniteAndNotANumber) {
    const std::vector<FieldCase> cases = {
        {"###.##", INF, "   INF"},  {"###.##", -INF, "  -INF"}, {"###.##", NaN, "   NAN"},
        {"###.##", -NaN, "  -NAN"}, {"###", INF, "INF"},        {"####", -NaN, "-NAN"},
        {"###", -INF, "%-INF"},     {"##", INF, "%INF"},        {"##", -INF, "%-INF"},
        {"##", -NaN, "%-NAN"},
    };
    expect_cases(cases, Precision::double_precision);
    expect_cases(cases, Precision::single);
}

TEST(RenderField, DigitsComeFromTheExactStoredValue) {
    struct PrecisionCase {
        const char* field;
        double value;
        Precision precision;
        const char* expected;
    };
    const PrecisionCase cases[] = {
        // The single nearest 1234567.9 is 1234567.875, a half at the second decimal.
        {"#######.##", 1234567.875f, Precision::single, "1234567.88"},
        {"#######.##", 1234567.9f, Precision::single, "1234567.88"},
        // 2.675f is 2.6749999523..., while the double 2.675 rounds to
        // 2.675000000000000 at 16 digits.
        {"##.##", 2.675f, Precision::single, " 2.67"},
        {"##.##", 2.675, Precision::double_precision, " 2.68"},
        // A double value said to be single is held in single precision.
        {"##.##", 2.675, Precision::single, " 2.67"},
        // More than 7 digits of a single show its stored value.
        {"##.##########", 0.1f, Precision::single, " 0.1000000015"},
        {"##.##########", 0.1, Precision::double_precision, " 0.1000000000"},
        {"########.###", 12345678.9f, Precision::single, "12345679.000"},
        {"########.###", 12345678.9, Precision::double_precision, "12345678.900"},
    };
    for (const PrecisionCase& c : cases) {
        EXPECT_EQ(render(c.field, c.value, c.precision), c.expected) << c.field << " " << c.value;
    }
}

// Exact halves at the 17th significant digit round up; values just below
// round down, even when their first 30 digits read as a half.
TEST(RenderField, SixteenDigitRoundingIsHalfUpOnTheExactValue) {
    const std::string wide(37, '#');
    const std::vector<FieldCase> cases = {
        {"################", 1234567890123456.5, "1234567890123457"},
        {"################", 1234567890123457.5, "1234567890123458"},
        {"################", 1234567890123456.25, "1234567890123456"},
        {"#################", -1234567890123456.5, "-1234567890123457"},
        // The 16-digit rounding comes first, the decimals after it.
        {"################.#", 1234567890123456.5, "1234567890123457.0"},
        {"################.#", 1234567890123456.25, "1234567890123456.0"},
        // 2^-24 = 0.000000059604644775390625 exactly: 17 digits ending in 5.
        {"##.#######################", 0x1p-24, " 0.00000005960464477539063"},
        // Exactly 2867929055381166499999999999998951424: below the half.
        {wide.c_str(), 0x1.142be8e2ca68ep+121, "2867929055381166000000000000000000000"},
        // Exactly 2761570478831953500000000000001048576: above the half.
        {wide.c_str(), 0x1.09edf7e6f0496p+121, "2761570478831954000000000000000000000"},
    };
    expect_cases(cases, Precision::double_precision);
}

TEST(MaskedLine, ValuesBeyondTheFieldsReuseTheMaskFromItsStart) {
    TextChannel channel = memory_channel();
    write_masked_row(channel, "##.### ###.##", {double_value(1), double_value(2), double_value(3)});
    EXPECT_EQ(channel.pending, " 1.000   2.00 3.000 \r\n");
    EXPECT_EQ(channel.column, 0);
}

TEST(MaskedLine, NineFieldsWrittenWithEightValuesEndWithABlank) {
    TextChannel channel = memory_channel();
    write_masked_row(channel,
                     "###.## ######.## ###.## ##.### #####.###### #######.### ########.## "
                     "#####.### ############.###",
                     {single_value(1), single_value(2), single_value(3), single_value(4),
                      single_value(5), single_value(6), single_value(7), double_value(8)});
    EXPECT_EQ(channel.pending,
              "  1.00"
              "      2.00"
              "   3.00"
              "  4.000"
              "     5.000000"
              "       6.000"
              "        7.00"
              "     8.000"
              " \r\n");
}

TEST(MaskedLine, OverflowShiftsTheRestOfTheLineRight) {
    TextChannel channel = memory_channel();
    write_masked_row(channel, "##.## ###", {double_value(-12.5), double_value(7)});
    EXPECT_EQ(channel.pending, "%-12.50   7\r\n");
}

// Writing zero in every field of a mask gives back the mask's shape: each
// field right-aligned with a single "0" before the point.
std::string zero_row(std::string_view mask, int values) {
    std::string row;
    std::size_t i = 0;
    int written = 0;
    while (i < mask.size() && written < values) {
        if (mask[i] == ' ') {
            row += ' ';
            ++i;
            continue;
        }
        std::size_t integers = 0;
        while (i < mask.size() && mask[i] == '#') ++integers, ++i;
        row += std::string(integers - 1, ' ') + "0";
        if (i < mask.size() && mask[i] == '.') {
            row += '.';
            ++i;
            while (i < mask.size() && mask[i] == '#') row += '0', ++i;
        }
        ++written;
    }
    while (i < mask.size() && mask[i] == ' ') row += ' ', ++i;
    return row + "\r\n";
}

TEST(MaskedLine, EveryMaskOfTheSystemKeepsItsShape) {
    const struct {
        const char* mask;
        int values;
    } masks[] = {
        {"### ############.### #########.### #########.### ##############", 5},
        {"#####.## ######.### #####.### ###.### #####.###", 5},
        {"#####.## #########.### ########.### ######.### ########.###", 5},
        {"#####.## ######.### #####.### ###.### #####.### ######.## ####.##", 7},
        {"#####.## #########.### ########.### ######.### ########.### ######.## ####.##", 7},
        {"###.## ######.## ###.## ##.### ###.## ###.### ##.### ####.### ######.###", 9},
        {"###.## ######.## ###.## ##.### #####.###### #######.### ########.## #####.### "
         "############.###",
         8},
        {"###.### ####.## ###.### ####.## ##.###### #####.#", 6},
        {"#######.## ########.## ##.### ####.## ###.### ###.## ##.##### ##.###", 8},
        {"#######.##", 1},
        {"#######.###", 1},
    };
    for (const auto& m : masks) {
        TextChannel channel = memory_channel();
        NumericMask mask;
        start_mask(mask, m.mask);
        for (int v = 1; v <= m.values; ++v) {
            write_masked(channel, mask, v % 2 == 0 ? 0.0 : 4e-7, Precision::single, v == m.values);
        }
        finish_mask(channel, mask);
        EXPECT_EQ(channel.pending, zero_row(m.mask, m.values)) << m.mask;
    }
}

TEST(MaskWalk, FinishWritesTheLiteralUpToTheNextFieldAndDropsTheMask) {
    TextChannel channel = memory_channel();
    NumericMask mask;

    // A mask that begins with literal text: finish writes it, then nothing.
    start_mask(mask, "  ##.# ##");
    finish_mask(channel, mask);
    EXPECT_EQ(channel.pending, "  ");
    EXPECT_FALSE(mask.in_use);
    finish_mask(channel, mask);
    EXPECT_EQ(channel.pending, "  ");

    // Values without "last" leave the line open, and the column counts them.
    channel = memory_channel();
    start_mask(mask, "##.# ##");
    write_masked(channel, mask, 1.25, Precision::double_precision, false);
    write_masked(channel, mask, 7, Precision::double_precision, false);
    write_masked(channel, mask, 2, Precision::double_precision, false);
    EXPECT_EQ(channel.column, 12);
    finish_mask(channel, mask);
    EXPECT_EQ(channel.pending, " 1.3  7 2.0 ");

    // After the last value the mask is dropped: finish writes nothing.
    channel = memory_channel();
    start_mask(mask, "## ##");
    write_masked(channel, mask, 5, Precision::single, true);
    EXPECT_FALSE(mask.in_use);
    finish_mask(channel, mask);
    EXPECT_EQ(channel.pending, " 5 \r\n");

    // A new mask replaces the one in use, from its start.
    channel = memory_channel();
    start_mask(mask, "## ##");
    write_masked(channel, mask, 1, Precision::single, false);
    start_mask(mask, "#.## ");
    write_masked(channel, mask, 1, Precision::single, true);
    EXPECT_EQ(channel.pending, " 1 1.00 \r\n");
}

TEST(MaskWalk, AFieldEndsAtASecondPoint) {
    TextChannel channel = memory_channel();
    write_masked_row(channel, "###.##.##", {double_value(1.5), double_value(0.25)});
    EXPECT_EQ(channel.pending, "  1.50.25\r\n");
}

// Reads a rendered field back as a number: the fixed form, or the exponent
// form "% m.mmmE+e" (with "%" before a long exponent).
struct ReadBack {
    double value = 0;
    bool exponent_form = false;
    int integer_digits = 0;  // digits before the point in the fixed form, a lone 0 excluded
    bool negative = false;
};

ReadBack read_back(std::string text) {
    ReadBack result;
    if (!text.empty() && text[0] == '%') text.erase(0, 1);
    std::size_t e = text.find("E+");
    std::string mantissa = text.substr(0, e);
    while (!mantissa.empty() && mantissa[0] == ' ') mantissa.erase(0, 1);
    result.negative = !mantissa.empty() && mantissa[0] == '-';
    std::from_chars(mantissa.data(), mantissa.data() + mantissa.size(), result.value);
    if (e != std::string::npos) {
        result.exponent_form = true;
        std::string exponent = text.substr(e + 2);
        if (!exponent.empty() && exponent[0] == '%') exponent.erase(0, 1);
        int power = 0;
        std::from_chars(exponent.data(), exponent.data() + exponent.size(), power);
        result.value *= std::pow(10.0, power);
    } else {
        std::string digits = mantissa.substr(result.negative ? 1 : 0);
        std::size_t point = digits.find('.');
        std::string integer = digits.substr(0, point);
        result.integer_digits = integer == "0" ? 0 : static_cast<int>(integer.size());
    }
    return result;
}

// Over values of every size, in every field shape of the system: the text has
// the field's width unless it starts with "%", the "%" forms appear exactly
// when the integer part does not fit, and the number read back is the value
// rounded to the field.
TEST(RenderField, AgreesWithTheValueOverManyMagnitudes) {
    const char* fields[] = {"###",      "##############", "##.###",           "###.##",
                            "#####.##", "#####.######",   "##.######",        "#####.#",
                            "##.#####", "#######.##",     "############.###", "###.###",
                            "####.##",  "#########.###"};
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    auto next_unit = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (const char* field_text : fields) {
        std::string_view field(field_text);
        std::size_t point = field.find('.');
        int integers = static_cast<int>(point == std::string_view::npos ? field.size() : point);
        int decimals =
            point == std::string_view::npos ? 0 : static_cast<int>(field.size() - point - 1);
        for (int power = -8; power <= 14; ++power) {
            for (int sample = 0; sample < 40; ++sample) {
                double value = (1.0 + 9.0 * next_unit()) * std::pow(10.0, power);
                if (sample % 2 == 1) value = -value;
                for (Precision precision : {Precision::single, Precision::double_precision}) {
                    double held = precision == Precision::single
                                      ? static_cast<double>(static_cast<float>(value))
                                      : value;
                    std::string text = render(field, held, precision);
                    ReadBack back = read_back(text);
                    SCOPED_TRACE(std::string(field) + " " + std::to_string(held) + " -> " + text);
                    EXPECT_EQ(back.negative, held < 0);
                    if (back.exponent_form) {
                        ASSERT_EQ(text[0], '%');
                        int significant = (integers - 1) + decimals;
                        EXPECT_GE(std::fabs(held),
                                  std::pow(10.0, integers + 3 - (held < 0)) * 0.99);
                        EXPECT_NEAR(
                            back.value, held,
                            std::fabs(held) * (0.5 * std::pow(10.0, 1 - significant) + 1e-15));
                        continue;
                    }
                    int needed = back.integer_digits + (back.negative ? 1 : 0);
                    if (text[0] == '%') {
                        EXPECT_GT(needed, integers);
                        EXPECT_LE(needed, integers + 3);
                    } else {
                        EXPECT_LE(needed, integers);
                        EXPECT_EQ(text.size(), field.size());
                    }
                    EXPECT_NEAR(
                        back.value, held,
                        0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + std::fabs(held) * 1e-15);
                }
            }
        }
    }
}

}  // namespace
}  // namespace stormsewer
