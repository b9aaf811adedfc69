// The duct table generator: the geometry of each row against the circle, the
// shape of the columns, the text of the file, and the committed
// data/circular_duct.dat against what the generator writes now.
#include "duct_geometry.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_bytes.h"
#include "text/field_reader.h"
#include "text/input_channel.h"

namespace stormsewer {
namespace {

// Checks the duct table from three sides: its numbers, its text and the committed copy. The rows
// of duct_geometry_row are compared with closed forms, with defined_columns, which recomputes the
// same nine columns another way, and with the expected rise and fall of the columns. The output of
// duct_table_text is then split and parsed back, by the standard library and by the program's
// field reader. The last test compares that output byte for byte with the shipped file, so a
// change that alters the text also needs the file regenerated.
constexpr double PI = std::numbers::pi;
// Equals sin(theta) at theta = 2 pi/3 and, with the sign reversed, at 4 pi/3; it is also
// sin(theta/2) for both. It is initialised in order of definition, so it has to stay above
// KNOWN_FILLINGS, which uses it.
const double ROOT3_HALF = std::sqrt(3.0) / 2.0;

// The columns straight from their definitions, with the sine of theta taken
// by the library: the generator's half-angle forms must agree with them.
std::vector<double> defined_columns(double y) {
    // Needs 0 < y <= 1: at y = 0 theta is 0 and the hydraulic radius below becomes 0/0.
    const double theta = 2.0 * std::acos(1.0 - 2.0 * y);
    const double area = (theta - std::sin(theta)) / 8.0;
    const double radius = (theta - std::sin(theta)) / (4.0 * theta);
    const double conveyance = area * std::pow(radius, 2.0 / 3.0);
    // The exponent and the full-pipe value are spelled out instead of taken from the header, so a
    // wrong constant there shows as a difference here.
    const double full_conveyance = (PI / 4.0) * std::pow(0.25, 2.0 / 3.0);
    // Same order as DuctGeometryRow::columns(), because the tests compare the two by index.
    return {y,
            area,
            theta / 2.0,
            radius,
            std::sin(theta / 2.0),
            conveyance / full_conveyance,
            conveyance,
            1.0,
            std::pow(radius / 0.25, 2.0 / 3.0)};
}

std::vector<DuctGeometryRow> all_rows() {
    std::vector<DuctGeometryRow> rows;
    for (int r = 0; r < DUCT_TABLE_ROWS; ++r) {
        rows.push_back(duct_geometry_row(fill_ratio_of_row(r)));
    }
    return rows;
}

// Takes the column number as the table counts it, from 1 to 9: column 4 reads element 3, the
// hydraulic radius.
double column_of(const DuctGeometryRow& row, int column) { return row.columns()[column - 1]; }

// Fillings whose geometry is known in closed form: theta is 2 pi/3, pi,
// 4 pi/3 and 2 pi.
struct KnownFilling {
    const char* name;
    double fill_ratio;
    double area_ratio;
    double wetted_perimeter_ratio;
    double radius_ratio;
    double surface_width_ratio;
    // Set for the half-full and the full pipe, where the ratios are simple numbers. An empty value
    // skips the check; the quarter and three-quarter fillings are rows 24 and 74, whose ratios are
    // still compared with defined_columns.
    std::optional<double> flow_ratio;
    std::optional<double> speed_ratio;
};

// GoogleTest finds this by the type's namespace and prints the name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const KnownFilling& filling, std::ostream* out) { *out << filling.name; }

const KnownFilling KNOWN_FILLINGS[] = {
    {"QuarterFull", 0.25, (2 * PI / 3 - ROOT3_HALF) / 8, PI / 3,
     (2 * PI / 3 - ROOT3_HALF) / (8 * PI / 3), ROOT3_HALF, std::nullopt, std::nullopt},
    // Half the area at the full pipe's hydraulic radius: half the flow, the same speed.
    {"HalfFull", 0.5, PI / 8, PI / 2, 0.25, 1.0, 0.5, 1.0},
    {"ThreeQuartersFull", 0.75, (4 * PI / 3 + ROOT3_HALF) / 8, 2 * PI / 3,
     (4 * PI / 3 + ROOT3_HALF) / (16 * PI / 3), ROOT3_HALF, std::nullopt, std::nullopt},
    {"Full", 1.0, PI / 4, PI, 0.25, 0.0, 1.0, 1.0},
};

class KnownFillingTest : public ::testing::TestWithParam<KnownFilling> {};

TEST_P(KnownFillingTest, RowHoldsTheGeometryOfTheCircle) {
    const KnownFilling& known = GetParam();
    const DuctGeometryRow row = duct_geometry_row(known.fill_ratio);
    constexpr double TOLERANCE = 1e-14;
    // The filling is stored unchanged and must match exactly; the values derived from it pass
    // through acos and square roots and need the tolerance.
    EXPECT_EQ(row.fill_ratio, known.fill_ratio);
    EXPECT_NEAR(row.area_ratio, known.area_ratio, TOLERANCE);
    EXPECT_NEAR(row.wetted_perimeter_ratio, known.wetted_perimeter_ratio, TOLERANCE);
    EXPECT_NEAR(row.radius_ratio, known.radius_ratio, TOLERANCE);
    EXPECT_NEAR(row.surface_width_ratio, known.surface_width_ratio, TOLERANCE);
    if (known.flow_ratio) {
        EXPECT_NEAR(row.flow_ratio, *known.flow_ratio, TOLERANCE);
    }
    if (known.speed_ratio) {
        EXPECT_NEAR(row.speed_ratio, *known.speed_ratio, TOLERANCE);
    }
    EXPECT_EQ(row.velocity_factor, 1.0);
}

// The entry's name becomes the last part of the test name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(DuctGeometry, KnownFillingTest, ::testing::ValuesIn(KNOWN_FILLINGS),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(DuctGeometry, RowsRunFromOneHundredthToTheFullPipe) {
    for (int r = 0; r < DUCT_TABLE_ROWS; ++r) {
        // 0.01 has no exact binary form, so the product may differ from the quotient in the last
        // bits; this comparison allows four units in the last place.
        EXPECT_DOUBLE_EQ(fill_ratio_of_row(r), (r + 1) * 0.01) << "row " << r;
    }
    EXPECT_EQ(fill_ratio_of_row(49), 0.5);
    EXPECT_EQ(fill_ratio_of_row(99), 1.0);
}

TEST(DuctGeometry, EveryRowAgreesWithTheDefinitionsOfItsColumns) {
    for (int r = 0; r < DUCT_TABLE_ROWS; ++r) {
        const auto row = duct_geometry_row(fill_ratio_of_row(r)).columns();
        const auto defined = defined_columns(fill_ratio_of_row(r));
        for (int c = 0; c < DUCT_TABLE_COLUMNS; ++c) {
            // Absolute tolerance up to 1, relative above it. A purely relative one would fail for
            // the surface width of the full pipe, where the library's sin(pi) gives about 1e-16
            // and the generator gives 0.
            const double scale = std::max(1.0, std::abs(defined[c]));
            EXPECT_NEAR(row[c], defined[c], 1e-13 * scale) << "row " << r << " column " << c + 1;
        }
    }
}

// Equality can be exact because sin theta is 0 at y/D = 1: the radius is theta / (4 theta) = 0.25,
// and the area is the same pi/4 that FULL_CONVEYANCE_RATIO is built from.
TEST(DuctGeometry, FullPipeRatiosAreExactlyOne) {
    const DuctGeometryRow full = duct_geometry_row(1.0);
    EXPECT_EQ(full.flow_ratio, 1.0);
    EXPECT_EQ(full.speed_ratio, 1.0);
    EXPECT_EQ(full.surface_width_ratio, 0.0);
    // 0.25^(2/3) is the cube root of 1/16; pow and cbrt round separately, so the last bits may
    // differ.
    EXPECT_DOUBLE_EQ(FULL_CONVEYANCE_RATIO, (PI / 4) * std::cbrt(1.0 / 16.0));
}

// The conveyance A RH^(2/3) / D^(8/3) peaks a little below the full pipe, near
// y/D 0.938; the searches of the design modes stop at row 93, the last row of
// the rising branch.
TEST(DuctGeometry, ConveyancePeaksAtRowNinetyThree) {
    const auto rows = all_rows();
    int highest = 0;
    for (int r = 1; r < DUCT_TABLE_ROWS; ++r) {
        // The strict comparison keeps the first of equal rows.
        if (rows[r].conveyance_ratio > rows[highest].conveyance_ratio) highest = r;
    }
    EXPECT_EQ(highest, 93);
    EXPECT_NEAR(rows[93].conveyance_ratio, 0.3353, 1e-4);
    for (int r = 94; r < DUCT_TABLE_ROWS; ++r) {
        EXPECT_LT(rows[r].conveyance_ratio, rows[r - 1].conveyance_ratio) << "row " << r;
    }

    // The peak of the continuous curve, by a search on the definitions alone.
    double low = 0.5;
    double high = 1.0;
    // Each step drops a third of the interval, on the side of the lower value, which works because
    // the curve has a single peak between 0.5 and 1. After 200 steps the interval has shrunk to
    // the resolution of a double.
    for (int step = 0; step < 200; ++step) {
        const double left = low + (high - low) / 3;
        const double right = high - (high - low) / 3;
        // Index 6 is column 7, the conveyance.
        if (defined_columns(left)[6] < defined_columns(right)[6]) {
            low = left;
        } else {
            high = right;
        }
    }
    EXPECT_NEAR(low, 0.938, 1e-3);
    // The true peak lies between y/D 0.93 and 0.95, the neighbours of row 93 (0.94).
    EXPECT_GT(low, fill_ratio_of_row(92));
    EXPECT_LT(low, fill_ratio_of_row(94));
}

// Where each column rises and falls: the area and the wetted perimeter grow
// with the filling; the hydraulic radius (and the speed with it) peaks where
// tan theta = theta, near y/D 0.813; the free-surface width peaks at half
// filling.
struct ColumnShape {
    const char* name;
    int column;
    int last_rising_row;  // 99: rises over the whole table
};

void PrintTo(const ColumnShape& shape, std::ostream* out) { *out << shape.name; }

// Column 8 is constant and would fail the strict comparisons; column 6 is column 7 divided by a
// constant, and column 7 has its own test above. Row 80 is y/D 0.81, the last row before the
// radius peaks near 0.813.
const ColumnShape COLUMN_SHAPES[] = {
    {"Fill", 1, 99},
    {"Area", 2, 99},
    {"WettedPerimeter", 3, 99},
    {"HydraulicRadius", 4, 80},
    {"SurfaceWidth", 5, 49},
    {"Speed", 9, 80},
};

class ColumnShapeTest : public ::testing::TestWithParam<ColumnShape> {};

TEST_P(ColumnShapeTest, RisesUpToItsPeakAndFallsAfterIt) {
    const ColumnShape& shape = GetParam();
    const auto rows = all_rows();
    for (int r = 1; r < DUCT_TABLE_ROWS; ++r) {
        const double before = column_of(rows[r - 1], shape.column);
        const double here = column_of(rows[r], shape.column);
        if (r <= shape.last_rising_row) {
            EXPECT_GT(here, before) << "row " << r;
        } else {
            EXPECT_LT(here, before) << "row " << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DuctGeometry, ColumnShapeTest, ::testing::ValuesIn(COLUMN_SHAPES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

struct ValueText {
    double value;
    const char* text;
};

// The carry case depends on taking the exponent after rounding: 9.99...e-2 becomes
// 1.000000000e-01, which gives 10 decimals. The unrounded exponent -2 would give 11 and one digit
// too many.
TEST(DuctTableText, ValuesHaveTenSignificantDigitsInFixedNotation) {
    const ValueText cases[] = {
        {0.01, "0.01000000000"},
        {1.0, "1.000000000"},
        {PI, "3.141592654"},
        {12.5, "12.50000000"},
        {4.6940559451e-5, "0.00004694055945"},
        // Rounding to ten digits carries into the next decade.
        {0.09999999999996, "0.1000000000"},
        {0.0, "0"},
    };
    for (const auto& c : cases) {
        std::string text;
        append_table_value(text, c.value);
        EXPECT_EQ(text, c.text) << c.value;
    }
}

// Keeps empty parts, so n separators give n + 1 parts and a doubled blank shows up as an extra
// field. The parts are views into the text, which must outlive them. The separator must not be
// empty, or the loop would not advance.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos;
         start = at + separator.size()) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Counts from the first nonzero digit and skips the point: "0.01000000000" has 10, "0" has none.
// Suited to fixed notation only, since the digits of an exponent would be counted too.
int significant_digits(std::string_view field) {
    const auto first = field.find_first_of("123456789");
    if (first == std::string_view::npos) return 0;
    int digits = 0;
    for (char c : field.substr(first)) digits += c >= '0' && c <= '9';
    return digits;
}

TEST(DuctTableText, OneRowOfNineValuesALineEndedByCrLf) {
    const std::string text = duct_table_text();
    const auto lines = split(text, "\r\n");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(DUCT_TABLE_ROWS) + 1);
    EXPECT_EQ(lines.back(), "");  // the last row ends with its line end, nothing after it
    for (int r = 0; r < DUCT_TABLE_ROWS; ++r) {
        EXPECT_EQ(lines[r].find('\n'), std::string_view::npos) << "row " << r;
        EXPECT_EQ(lines[r].find('\r'), std::string_view::npos) << "row " << r;
        const auto fields = split(lines[r], " ");
        // Stops the test here, because the loop below indexes nine fields.
        ASSERT_EQ(fields.size(), static_cast<std::size_t>(DUCT_TABLE_COLUMNS)) << "row " << r;
        const auto expected = duct_geometry_row(fill_ratio_of_row(r)).columns();
        for (int c = 0; c < DUCT_TABLE_COLUMNS; ++c) {
            const std::string_view field = fields[c];
            double value = -1;
            const auto parsed = std::from_chars(field.data(), field.data() + field.size(), value);
            ASSERT_TRUE(parsed.ec == std::errc() && parsed.ptr == field.data() + field.size())
                << "row " << r << " column " << c + 1 << ": " << field;
            // Zero is written as a bare "0" and has no significant digits to count.
            if (value != 0.0) {
                EXPECT_GE(significant_digits(field), 9) << "row " << r << " column " << c + 1;
            }
            // Rounding to ten digits is off by at most half a unit in the tenth, a relative 5e-10
            // when the leading digit is 1. An expected 0 leaves no tolerance and must be read back
            // as 0.
            EXPECT_NEAR(value, expected[c], 5e-10 * std::abs(expected[c]))
                << "row " << r << " column " << c + 1;
        }
    }
}

// The program's own field reader takes exactly the 900 values, each the
// single-precision number nearest to its text.
TEST(DuctTableText, ProgramReaderTakesNineHundredValues) {
    const std::string text = duct_table_text();
    InputChannel channel = memory_input(text);
    InputSource source;
    std::vector<float> values;
    for (int i = 0; i < DUCT_TABLE_ROWS * DUCT_TABLE_COLUMNS; ++i) {
        begin_read(source, channel);
        float value = -1;
        ASSERT_TRUE(read_single(source, value)) << "value " << i;
        values.push_back(value);
    }
    // Both checks are needed: the channel must be at its end after value 900, and one more read
    // must fail.
    EXPECT_TRUE(at_end_of_file(channel));
    begin_read(source, channel);
    float beyond = -1;
    EXPECT_FALSE(read_single(source, beyond));

    const auto lines = split(text, "\r\n");
    for (int r = 0; r < DUCT_TABLE_ROWS; ++r) {
        const auto fields = split(lines[r], " ");
        for (int c = 0; c < DUCT_TABLE_COLUMNS; ++c) {
            float nearest = -1;
            std::from_chars(fields[c].data(), fields[c].data() + fields[c].size(), nearest);
            EXPECT_EQ(values[r * DUCT_TABLE_COLUMNS + c], nearest)
                << "row " << r << " column " << c + 1;
        }
        // A filling computed as a single from (r + 1) / 100 is bit for bit the one read from the
        // table.
        EXPECT_EQ(values[r * DUCT_TABLE_COLUMNS], static_cast<float>((r + 1) / 100.0))
            << "row " << r;
    }
    // The values lie row after row, so the full pipe, row 99, starts at index 891.
    const float* full = &values[99 * DUCT_TABLE_COLUMNS];
    EXPECT_EQ(full[0], 1.0f);
    EXPECT_EQ(full[4], 0.0f);
    EXPECT_EQ(full[5], 1.0f);
    EXPECT_EQ(full[7], 1.0f);
    EXPECT_EQ(full[8], 1.0f);
}

TEST(ShippedDuctTable, EqualsWhatTheGeneratorWrites) {
    ASSERT_TRUE(std::filesystem::exists(testing_support::shipped_path("circular_duct.dat")))
        << testing_support::shipped_path("circular_duct.dat");
    const std::string shipped = testing_support::shipped_bytes("circular_duct.dat");
    const std::string generated = duct_table_text();
    // The rest runs only on a difference, to report the first differing line instead of the whole
    // table.
    if (shipped == generated) return;
    // Split at LF alone, so a CR stays at the end of its line and takes part in the comparison.
    const auto shipped_lines = split(shipped, "\n");
    const auto generated_lines = split(generated, "\n");
    std::size_t line = 0;
    while (line < shipped_lines.size() && line < generated_lines.size() &&
           shipped_lines[line] == generated_lines[line]) {
        ++line;
    }
    // A CR shown, so that a change of line ends is seen.
    auto shown = [](const std::vector<std::string_view>& lines, std::size_t at) {
        // Reached when one text holds all the lines of the other and more.
        if (at >= lines.size()) return std::string("(end)");
        std::string text(lines[at]);
        if (!text.empty() && text.back() == '\r') text.replace(text.size() - 1, 1, "<CR>");
        return text;
    };
    ADD_FAILURE() << "data/circular_duct.dat differs from the generator's output at line "
                  << line + 1
                  << " (regenerate it: duct_table_generator data/circular_duct.dat)\n  shipped:   "
                  << shown(shipped_lines, line)
                  << "\n  generated: " << shown(generated_lines, line);
}

}  // namespace
}  // namespace stormsewer
