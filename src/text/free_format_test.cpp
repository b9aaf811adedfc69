/*
 * Checks the number-to-text routines against written-out strings and, for the two floating-point
 * free formats, against printf as well. The table tests walk an array of values with their
 * expected texts and report with EXPECT, so one wrong row does not hide the rows after it. The
 * sweep over bit patterns builds its expected text as it goes and stops at the first mismatch. The
 * tests share no state, so they can run in any order.
 */
#include "text/free_format.h"
#include "text/shortest_decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace stormsewer {
namespace {

struct SingleCase {
    float value;
    const char* expected;
};

TEST(FreeFormatSingle, WritesSevenSignificantDigitsWithSignPlace) {
    // The rows sit on both sides of the switch to exponent form: 1234567 fits in 7 digits and
    // stays plain, 12345678 does not and becomes 1.234568e+07. At the small end 0.0001 is still
    // plain and 0.00001 is not.
    const SingleCase cases[] = {
        {0.5f, " 0.5"},
        {100.0f, " 100"},
        {-2.25f, "-2.25"},
        {3.94f, " 3.94"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568e+07"},
        {0.0001f, " 0.0001"},
        {0.00001f, " 1e-05"},
        {0.0f, " 0"},
        {80.0f, " 80"},
        // Rounded to 7 digits, the trailing zeros and then the point go.
        {2.5000002f, " 2.5"},
        {1.0f / 3.0f, " 0.3333333"},
        {-1234567.0f, "-1234567"},
        // The sign bit decides: negative zero keeps its "-".
        {-0.0f, "-0"},
        {-0.00001f, "-1e-05"},
        {3.0e38f, " 3e+38"},
        {1.0e-30f, " 1e-30"},
        {std::numeric_limits<float>::infinity(), " inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), " nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
    };
    for (const SingleCase& c : cases) {
        NumberText text;
        EXPECT_EQ(free_format_single(c.value, text), c.expected) << "value " << c.value;
    }
}

struct DoubleCase {
    double value;
    const char* expected;
};

TEST(FreeFormatDouble, WritesSixteenSignificantDigitsWithSignPlace) {
    // With 16 digits the upper switch moves: 1e15 has 16 digits and stays plain, 1e16 has 17 and
    // takes an exponent.
    const DoubleCase cases[] = {
        {0.001, " 0.001"},
        // A single written as a double shows its exact stored value.
        {static_cast<double>(0.1f), " 0.1000000014901161"},
        {static_cast<double>(12345678.0f), " 12345678"},
        {static_cast<double>(0.00001f), " 9.999999747378752e-06"},
        {0.1, " 0.1"},
        {1.0 / 3.0, " 0.3333333333333333"},
        {-2.25, "-2.25"},
        {1.0e15, " 1000000000000000"},
        {1.0e16, " 1e+16"},
        {123456789012345678.0, " 1.234567890123457e+17"},
        {0.0001, " 0.0001"},
        {0.00001, " 1e-05"},
        {1.0e300, " 1e+300"},
        {-1.0e-300, "-1e-300"},
        {0.0, " 0"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::infinity(), " inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), " nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
    };
    for (const DoubleCase& c : cases) {
        NumberText text;
        EXPECT_EQ(free_format_double(c.value, text), c.expected) << "value " << c.value;
    }
}

// The free format is defined as the "%.7g" and "%.16g" conversions; the
// test runs in the "C" locale, where printf is that definition. Values of
// every magnitude come from a fixed sequence of bit patterns.
TEST(FreeFormat, AgreesWithTheGeneralConversionOverManyBitPatterns) {
    std::uint64_t state = 0x243f6a8885a308d3ull;
    auto next = [&state] {
        // Unsigned arithmetic wraps modulo 2^64, and with this multiplier and odd increment no
        // state repeats within the loop.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = next();
        double as_double;
        std::memcpy(&as_double, &bits, sizeof as_double);
        // The upper half is taken because the low bits of such a sequence repeat quickly; the
        // lowest one merely alternates.
        std::uint32_t single_bits = static_cast<std::uint32_t>(bits >> 32);
        float as_single;
        std::memcpy(&as_single, &single_bits, sizeof as_single);
        // The C library chooses how printf spells a NaN, so only the tables above check those
        // texts.
        if (std::isnan(as_double) || std::isnan(as_single)) continue;

        char expected[64];
        NumberText text;
        // signbit, unlike a test for below zero, also catches -0.0, where printf writes the "-"
        // itself and a blank would be one character too many.
        std::snprintf(expected, sizeof expected, "%s%.16g", std::signbit(as_double) ? "" : " ",
                      as_double);
        ASSERT_EQ(free_format_double(as_double, text), expected);
        std::snprintf(expected, sizeof expected, "%s%.7g", std::signbit(as_single) ? "" : " ",
                      static_cast<double>(as_single));
        ASSERT_EQ(free_format_single(as_single, text), expected);
    }
}

TEST(FreeFormatInt16, WritesSignPlaceDigitsAndOneBlank) {
    const struct {
        std::int16_t value;
        const char* expected;
    } cases[] = {
        {2, " 2 "}, {0, " 0 "}, {-3, "-3 "}, {32767, " 32767 "}, {-32768, "-32768 "},
    };
    for (const auto& c : cases) {
        NumberText text;
        EXPECT_EQ(free_format_int16(c.value, text), c.expected) << "value " << c.value;
    }
}

}  // namespace
}  // namespace stormsewer

namespace {

// The shortest decimal reads back as the same single or double, bit for bit.
TEST(ShortestDecimal, ReadsBackAsTheSameValue) {
    const float singles[] = {0.85f,      0.1f,   1e-05f, 3.4028235e38f, 1.17549435e-38f,
                             1234567.9f, -2.25f, 0.0f,   12500.0f};
    for (float value : singles) {
        const std::string text = stormsewer::shortest_decimal(value);
        // from_chars leaves its target alone when it fails, and -1 is not among the values, so
        // unreadable text fails the comparison.
        float back = -1;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value)) << text;
    }
    EXPECT_EQ(stormsewer::shortest_decimal(0.85f), "0.85");
    EXPECT_EQ(stormsewer::shortest_decimal(0.3f), "0.3");
    // This argument is a double: singles near 12345 lie about 0.001 apart and could not hold the
    // final 0.0005.
    EXPECT_EQ(stormsewer::shortest_decimal(12345.0005 * 1.0), "12345.0005");
    EXPECT_EQ(stormsewer::shortest_decimal(2.0f), "2");
}

TEST(FixedDecimal, AtMostTheDecimalsAskedAndNoTrailingZeros) {
    // Only zeros after the point go, so 1e5 keeps its own. Rounding can carry, as 1.9999999 to 2,
    // and a negative value that rounds to nothing loses its sign. NaN and infinity give "0".
    const struct {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {0.7, 3, "0.7"},          {12.34567, 3, "12.346"}, {1e5, 3, "100000"},
        {1234567.0, 0, "1234567"}, {-0.00001, 4, "0"},     {-2.5, 1, "-2.5"},
        {0.0125, 6, "0.0125"},    {1e-7, 6, "0"},          {1.9999999, 4, "2"},
        {std::nan(""), 2, "0"},   {-INFINITY, 2, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stormsewer::fixed_decimal(c.value, c.decimals), c.expected) << c.value;
    }
}

}  // namespace
