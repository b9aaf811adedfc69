// The field renderer on fields given directly (not read from a mask text):
// fields wider, with more decimals, or narrower than any mask of the program
// has, magnitudes at the edges of the double range, and a field wider than
// the renderer's buffer. Each case's text follows from the exact value
// rounded to 16 significant digits, then half up to the field's decimals.
#include "text/field_renderer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace stormsewer {
namespace {

constexpr double SMALLEST = std::numeric_limits<double>::denorm_min();

struct Case {
    const char* name;
    MaskField field;
    double value;
    std::string expected;
};

const Case CASES[] = {
    // Beyond 16 significant digits the text holds zeros, not the digits of
    // the binary value (1e44 is 100000000000000000008821361405306422640701865984).
    {"WideInteger", {45, 0, false}, 1e44, "1" + std::string(44, '0')},
    {"TwoToTheSixty", {20, 0, false}, 0x1p60, " 1152921504606847000"},
    {"SixteenIntegerDigits", {16, 2, true}, 1234567890123456.0, "1234567890123456.00"},
    {"ManyDecimals", {2, 25, true}, 0.1, " 0." + std::string("1") + std::string(24, '0')},
    {"TwelveDecimals", {2, 12, true}, 1.5, " 1.500000000000"},
    {"NineIntegerDigitsWithDecimals", {10, 3, true}, 123456789.125, " 123456789.125"},
    // The smallest magnitudes round to zero and keep their sign.
    {"SmallestSubnormal", {2, 2, true}, SMALLEST, " 0.00"},
    {"SmallestSubnormalNegative", {2, 2, true}, -SMALLEST, "-0.00"},
    {"SmallestSubnormalManyDecimals", {2, 20, true}, SMALLEST, " 0." + std::string(20, '0')},
    {"LargestDouble", {2, 1, true}, std::numeric_limits<double>::max(), "% 1.8E+%308"},
    // Fields narrower than the program's: a lone "0" only where a position
    // is free after the sign; no integer position at all writes none.
    {"OnePosition", {1, 2, true}, 0.5, "0.50"},
    {"OnePositionNegative", {1, 2, true}, -0.5, "-.50"},
    {"NoIntegerPosition", {0, 2, true}, 0.25, ".25"},
    {"NoIntegerPositionNegative", {0, 2, true}, -0.25, "%-.25"},
    {"PointWithoutDecimals", {3, 0, true}, 7.5, "  8."},
};

class RenderFieldCase : public ::testing::TestWithParam<Case> {};

TEST_P(RenderFieldCase, WritesTheRoundedExactValue) {
    const Case& c = GetParam();
    NumberText out;
    EXPECT_EQ(std::string(render_field(c.value, c.field, out)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, RenderFieldCase, ::testing::ValuesIn(CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// What does not fit the renderer's buffer is dropped: the text is cut at
// its size, never written past it.
TEST(RenderField, FieldWiderThanTheBufferIsCutAtItsEnd) {
    NumberText out;
    constexpr int room = static_cast<int>(sizeof out.data);
    const std::string_view padded = render_field(1, {room + 100, 0, false}, out);
    EXPECT_EQ(padded, std::string(sizeof out.data, ' '));
    const std::string_view decimals = render_field(0.5, {2, room + 100, true}, out);
    EXPECT_EQ(decimals, " 0.5" + std::string(sizeof out.data - 4, '0'));
}

}  // namespace
}  // namespace stormsewer
