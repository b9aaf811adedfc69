#include "input/duct_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/working_folder.h"

namespace stormsewer {
namespace {

// A value that tells its place: 10 r + c, exact in single precision.
float place_value(int row, int column) { return static_cast<float>(10 * row + column); }

std::string value_text(int row, int column) { return std::to_string(10 * row + column); }

// The 900 values in row order; `after_value` is written after every value
// but the last of a row, `after_row` after every row.
std::string table_text(const std::string& after_value, const std::string& after_row,
                       int value_count = DUCT_ROWS * DUCT_COLUMNS) {
    std::string text;
    int written = 0;
    for (int r = 0; r < DUCT_ROWS; ++r) {
        for (int c = 1; c <= DUCT_COLUMNS; ++c) {
            if (written == value_count) return text;
            text += value_text(r, c);
            ++written;
            text += c < DUCT_COLUMNS ? after_value : after_row;
        }
    }
    return text;
}

void expect_place_values(const DuctTable& table) {
    for (int r = 0; r < DUCT_ROWS; ++r) {
        for (int c = 1; c <= DUCT_COLUMNS; ++c) {
            ASSERT_EQ(place_value(r, c), table.at(r, c)) << "row " << r << ", column " << c;
        }
    }
}

struct LayoutCase {
    const char* name;
    std::string file;
};

class DuctLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(DuctLayouts, SameTableFromAnyArrangementOfTheValues) {
    InputChannel file = memory_input(GetParam().file);
    InputSource source;
    DuctTable table;
    EXPECT_TRUE(read_duct_values(table, source, file));
    expect_place_values(table);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DuctLayouts,
    testing::Values(LayoutCase{"one_row_a_line", table_text(" ", "\n")},
                    LayoutCase{"all_on_one_line", table_text(" ", " ")},
                    LayoutCase{"one_value_a_line", table_text("\n", "\n")},
                    LayoutCase{"comma_separated_rows", table_text(",", "\n")},
                    LayoutCase{"commas_throughout_no_final_line_end", table_text(",", ",")},
                    LayoutCase{"tabs_and_crlf", table_text("\t", "\r\n")},
                    LayoutCase{"aligned_columns", table_text("   ", "  \r\n")},
                    // Anything after the 900th value is not read.
                    LayoutCase{"extra_values_after_the_table", table_text(" ", "\n") + "1 2 3\n"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(DuctTableRead, ShortFileIsRefusedAndLeavesZeros) {
    struct Case {
        const char* name;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"899_values", table_text(" ", "\n", 899)},
        {"899_values_without_line_end", table_text(" ", " ", 899)},
        {"899_values_then_blanks", table_text(" ", "\n", 899) + "   "},
    };
    for (const Case& c : cases) {
        InputChannel file = memory_input(c.file);
        InputSource source;
        DuctTable table;
        EXPECT_FALSE(read_duct_values(table, source, file)) << c.name;
        EXPECT_EQ(place_value(99, 8), table.at(99, 8)) << c.name;
        EXPECT_EQ(0.0f, table.at(99, 9)) << c.name;
    }
}

TEST(DuctTableRead, MissingValueInsideMovesLaterValuesBack) {
    // Row 0 with eight values: the first value of row 1 becomes the ninth of
    // row 0, and the data ends one value early.
    std::string file = "1 2 3 4 5 6 7 8\n" +
                       table_text(" ", "\n").substr(std::string("1 2 3 4 5 6 7 8 9\n").size());
    InputChannel channel = memory_input(file);
    InputSource source;
    DuctTable table;
    EXPECT_FALSE(read_duct_values(table, source, channel));
    EXPECT_EQ(place_value(1, 1), table.at(0, 9));
    EXPECT_EQ(place_value(1, 2), table.at(1, 1));
}

// Runs a test in a folder of its own, as the program runs in the user's.
class DuctFileFolder : public testing_support::WorkingFolder {
protected:
    void write_file(const std::string& bytes) {
        testing_support::write_file_bytes(DUCT_FILE_NAME, bytes);
    }
};

TEST_F(DuctFileFolder, ReadsCircularDuctDat) {
    write_file(table_text(" ", "\r\n"));
    InputSource source;
    DuctTable table;
    EXPECT_TRUE(read_duct_table(table, source));
    expect_place_values(table);
}

TEST_F(DuctFileFolder, MissingFileGivesFalseAndZeros) {
    InputSource source;
    DuctTable table;
    EXPECT_FALSE(read_duct_table(table, source));
    EXPECT_EQ(0.0f, table.at(0, 1));
    EXPECT_EQ(0.0f, table.at(99, 9));
}

TEST_F(DuctFileFolder, EmptyFileGivesFalse) {
    write_file("");
    InputSource source;
    DuctTable table;
    EXPECT_FALSE(read_duct_table(table, source));
}

// --- nearest_row ---

DuctTable table_with_column(int column, const std::vector<std::pair<int, float>>& rows,
                            float others = 0) {
    DuctTable table;
    for (int r = 0; r < DUCT_ROWS; ++r) table.values[r][column - 1] = others;
    for (const auto& [row, value] : rows) table.values[row][column - 1] = value;
    return table;
}

// A column that grows with the row: value r at row r.
DuctTable increasing_column(int column) {
    DuctTable table;
    for (int r = 0; r < DUCT_ROWS; ++r) table.values[r][column - 1] = static_cast<float>(r);
    return table;
}

struct NearestCase {
    const char* name;
    DuctTable table;
    float target;
    int row;
};

// A failing case names itself rather than dumping its whole table.
void PrintTo(const NearestCase& c, std::ostream* out) { *out << c.name; }

class NearestRow : public testing::TestWithParam<NearestCase> {};

// Each case is searched row by row, then with the rising columns marked, so
// that a rising column is searched by halves.
TEST_P(NearestRow, HighestRowOfTheSmallestDifference) {
    EXPECT_EQ(GetParam().row, nearest_row(GetParam().table, AREA_RATIO, GetParam().target));
    DuctTable marked = GetParam().table;
    note_rising_columns(marked);
    EXPECT_EQ(GetParam().row, nearest_row(marked, AREA_RATIO, GetParam().target));
}

const float NAN_VALUE = std::numeric_limits<float>::quiet_NaN();
const float TINY = std::ldexp(1.0f, -30);
const float INFINITE = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Searches, NearestRow,
    testing::Values(
        NearestCase{"exact_value", increasing_column(AREA_RATIO), 37, 37},
        NearestCase{"nearer_neighbour", increasing_column(AREA_RATIO), 36.7f, 37},
        NearestCase{"halfway_goes_to_the_higher_row", increasing_column(AREA_RATIO), 10.5f, 11},
        NearestCase{"below_every_value", increasing_column(AREA_RATIO), -5, 0},
        // Row 1 and rows 2 to 93 are equally near: the last of the run wins.
        NearestCase{"run_of_equal_values_as_near_as_the_row_before",
                    table_with_column(AREA_RATIO, {{0, 0.25f}, {1, 0.5f}}, 1), 0.75f, 93},
        NearestCase{"equal_value_at_two_rows",
                    table_with_column(AREA_RATIO, {{10, 0.25f}, {20, 0.25f}}, 9), 0.25f, 20},
        // Rows 94 to 99 are never searched, whatever they hold.
        NearestCase{"above_every_value_of_an_increasing_column", increasing_column(AREA_RATIO), 500,
                    93},
        NearestCase{"exact_value_at_row_95_only",
                    table_with_column(AREA_RATIO, {{95, 0.5f}, {30, 0.4f}}, 9), 0.5f, 30},
        NearestCase{"all_zero_column", DuctTable{}, 0.3f, 93},
        NearestCase{"all_zero_column_zero_target", DuctTable{}, 0, 93},
        NearestCase{"target_infinite", increasing_column(AREA_RATIO), INFINITE, 93},
        NearestCase{"target_minus_infinite", increasing_column(AREA_RATIO), -INFINITE, 93},
        NearestCase{"target_not_a_number", increasing_column(AREA_RATIO), NAN_VALUE, 93},
        // From a row that is not a number on, every later row takes over.
        NearestCase{"value_not_a_number_at_row_50",
                    table_with_column(AREA_RATIO, {{10, 1}, {50, NAN_VALUE}}, 9), 1, 93},
        // 1 - 2^-30 and 1 + 2^-30 differ in double but both round to 1 in
        // single precision: the later row wins.
        NearestCase{"differences_equal_in_single_precision",
                    table_with_column(AREA_RATIO, {{40, TINY}, {60, -TINY}}, 100), 1, 60}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(NearestRow, SearchesTheGivenColumnOnly) {
    DuctTable table = increasing_column(CONVEYANCE_RATIO);
    for (int r = 0; r < DUCT_ROWS; ++r) table.values[r][AREA_RATIO - 1] = 50;
    EXPECT_EQ(12, nearest_row(table, CONVEYANCE_RATIO, 12.2f));
    EXPECT_EQ(93, nearest_row(table, AREA_RATIO, 12.2f));
}

TEST(NearestRow, RisingColumnsAreTheFiniteOnesThatNeverFall) {
    DuctTable table = increasing_column(AREA_RATIO);
    table.values[3][AREA_RATIO - 1] = 2;  // equal to row 2: still rising
    table.values[50][CONVEYANCE_RATIO - 1] = -1;
    table.values[95][FILL_RATIO - 1] = -1;  // past the searched rows
    table.values[93][RADIUS_RATIO - 1] = INFINITE;
    table.values[0][VELOCITY_FACTOR - 1] = NAN_VALUE;
    note_rising_columns(table);
    EXPECT_TRUE(table.rising[AREA_RATIO - 1]);
    EXPECT_TRUE(table.rising[FILL_RATIO - 1]);
    EXPECT_FALSE(table.rising[CONVEYANCE_RATIO - 1]);
    EXPECT_FALSE(table.rising[RADIUS_RATIO - 1]);
    EXPECT_FALSE(table.rising[VELOCITY_FACTOR - 1]);
}

// Rising columns with runs of equal values, steps from a few units in the
// last place to many orders of magnitude and both signs, searched by halves
// for targets at, between, beside and beyond the values, against the search
// row by row.
TEST(NearestRow, SearchByHalvesAgreesWithTheSearchRowByRow) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> pick(0, 7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 3000; ++trial) {
        DuctTable table;
        float value = (pick(random) < 2) ? -unit(random) * 1e6f : unit(random);
        for (int r = 0; r < DUCT_ROWS; ++r) {
            switch (pick(random)) {
                case 0: break;  // equal to the row before
                case 1: value = std::nextafter(value, INFINITE); break;
                case 2: value += std::ldexp(unit(random), -20); break;
                case 3: value += unit(random) * 1000.0f; break;
                default: value += unit(random) * 0.01f; break;
            }
            table.values[r][AREA_RATIO - 1] = value;
        }
        note_rising_columns(table);
        ASSERT_TRUE(table.rising[AREA_RATIO - 1]);
        for (int probe = 0; probe < 20; ++probe) {
            const float at =
                table.at(std::uniform_int_distribution<int>(0, 99)(random), AREA_RATIO);
            float target = at;
            switch (pick(random)) {
                case 0: break;
                case 1: target = std::nextafter(at, INFINITE); break;
                case 2: target = std::nextafter(at, -INFINITE); break;
                case 3: target = at * (1.0f + unit(random) * 1e-7f); break;
                case 4: target = at + unit(random) * 0.02f; break;
                case 5: target = at * 2.0f - 1.0f; break;
                case 6: target = unit(random) * 3e38f * (pick(random) < 4 ? 1.0f : -1.0f); break;
                default: target = std::ldexp(unit(random), -140); break;
            }
            ASSERT_EQ(nearest_row_by_rows(table, AREA_RATIO, target),
                      nearest_row(table, AREA_RATIO, target))
                << "trial " << trial << " target " << target;
        }
    }
}

// --- rows of a filling ratio ---

struct FillCase {
    const char* name;
    float fill_ratio;
    int row;
};

class RowOfFill : public testing::TestWithParam<FillCase> {};

TEST_P(RowOfFill, NearestTo100TimesFillHeldInTheTable) {
    EXPECT_EQ(GetParam().row, row_of_fill(GetParam().fill_ratio));
}

const float INF = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Fills, RowOfFill,
    testing::Values(FillCase{"half_to_even_down", 0.125f, 12},
                    FillCase{"half_to_even_up", 0.375f, 38}, FillCase{"initial_fill", 0.8f, 80},
                    FillCase{"half", 0.5f, 50}, FillCase{"zero", 0.0f, 0},
                    // 100 x 0.015f is 1.4999999665 in double (row 1); rounded to
                    // single first it would be 1.5 and row 2.
                    FillCase{"product_not_rounded_to_single", 0.015f, 1},
                    FillCase{"product_not_rounded_to_single_above", 0.025f, 3},
                    FillCase{"full_pipe_held_to_99", 1.0f, 99},
                    FillCase{"above_the_table", 1.2f, 99}, FillCase{"below_the_table", -0.1f, 0},
                    FillCase{"not_a_number", NAN_VALUE, 0}, FillCase{"infinite", INF, 99},
                    FillCase{"minus_infinite", -INF, 0}, FillCase{"huge", 3e38f, 99}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

class RowOfChosenFill : public testing::TestWithParam<FillCase> {};

TEST_P(RowOfChosenFill, NearestTo100TimesFillLessOneHeldInTheTable) {
    EXPECT_EQ(GetParam().row, row_of_chosen_fill(GetParam().fill_ratio));
}

INSTANTIATE_TEST_SUITE_P(
    Fills, RowOfChosenFill,
    testing::Values(FillCase{"eleven_and_a_half_to_even", 0.125f, 12}, FillCase{"half", 0.5f, 49},
                    FillCase{"full_pipe", 1.0f, 99}, FillCase{"first_row", 0.01f, 0},
                    // 100 x 0.035f - 1 is 2.50000001 in double (row 3) but 2.5
                    // in single precision, which is row 2.
                    FillCase{"difference_rounded_to_single", 0.035f, 2},
                    FillCase{"difference_rounded_to_single_up", 0.065f, 6},
                    FillCase{"above_the_table", 1.2f, 99}, FillCase{"below_the_table", -0.1f, 0},
                    FillCase{"not_a_number", NAN_VALUE, 0}, FillCase{"infinite", INF, 99},
                    FillCase{"minus_infinite", -INF, 0}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace stormsewer
