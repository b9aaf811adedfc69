/*
 * Checks the CSV table at three depths: the quoting of a field, the naming of a kind, and whole
 * tables compared as one string. The table tests collect the writer's pieces through table_of,
 * which also checks that each piece is a complete line. They run without pipe levels, so the
 * expected header is the short one.
 */
#include "report/results_table_csv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace stormsewer {
namespace {

TEST(CsvField, QuotedOnlyWhenItMustBe) {
    const struct {
        std::string text;
        std::string field;
    } cases[] = {
        {"A1", "A1"},
        {"", ""},
        {"A 1 ", "A 1 "},
        {"A,1", "\"A,1\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"tab\tkept;semicolon", "tab\tkept;semicolon"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.field, csv_field(c.text)) << c.text;
}

TEST(KindName, NamedKindsAndOthersAsRead) {
    const struct {
        std::int16_t kind;
        const char* name;
    } cases[] = {{0, "EXT"}, {1, "INT"},         {2, "MAIN"},     {3, "3"},
                 {-1, "-1"}, {-32768, "-32768"}, {32767, "32767"}};
    for (const auto& c : cases) EXPECT_EQ(c.name, kind_name(c.kind)) << c.kind;
}

// The table as the writer hands it on, row by row.
std::string table_of(const LineStorage& storage, const std::vector<PipeLevels>* levels = nullptr) {
    std::string table;
    write_results_table_csv(storage, levels, [&table](std::string_view row) {
        // Checked on each piece and not on the joined table, where a line split over two calls
        // would go unseen.
        EXPECT_EQ("\r\n", row.substr(row.size() - 2)) << "a whole row at a time";
        table += row;
    });
    return table;
}

// Copies the bits instead of casting a pointer, which the aliasing rules of C++ do not allow. It
// gives a test one exact single, free of decimal rounding.
float bits_to_float(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(ResultsTable, HeaderThenOneRowPerLineAtFullPrecision) {
    LineStorage storage;
    // The comma in the label forces quotes. Of the numbers only the length, 140, is in the
    // expected row; 1.85 and 0.65 are not columns of the table.
    LineRecord a{"A,1", 1.85f, 140, 0.65f, EXT};
    LineResult a_result;
    // 1.23450005054473876953125 ha: 12345.000505447388 m2, whose nearest single
    // is 12345.0009765625, written 12345.001 (the shortest that reads back as it).
    a_result.total_surface_ha = 1.2345f;
    a_result.diameter_m = 0.7f;
    a_result.fill_ratio = 0.74f;
    a_result.speed_ms = 1;
    a_result.flow_ls = 1057.845f;
    a_result.slope = bits_to_float(0x3aa37ee1);  // a slope with every digit needed
    // Small enough that the shortest form has an exponent: the row ends in 1e-05.
    a_result.shear_stress = 1e-5f;
    // A quote in the label, a kind without a name, written as 7, and a length of 0.1f, which must
    // come out as 0.1 and not with the digits it has as a double.
    LineRecord b{"B\"2", 0, 0.1f, 0, 7};
    storage.records = {a, b};
    storage.results = {a_result, LineResult{}};

    const std::string table = table_of(storage);
    // Nine digits for the slope, where 0.00124737 would read back as another single.
    float slope = 0;
    const std::string slope_text = "0.0012473726";
    // from_chars leaves `slope` untouched when it cannot parse, so the 0 set above would fail the
    // comparison that follows.
    std::from_chars(slope_text.data(), slope_text.data() + slope_text.size(), slope);
    EXPECT_EQ(a_result.slope, slope);
    std::from_chars("0.00124737", "0.00124737" + 10, slope);
    EXPECT_NE(a_result.slope, slope);
    EXPECT_EQ(std::string(RESULTS_TABLE_HEADER) + "\r\n" +
                  "\"A,1\",EXT,140,12345.001,0.7,0.74,1,1057.845," + slope_text +
                  ",1e-05\r\n" + "\"B\"\"2\",7,0.1,0,0,0,0,0,0,0\r\n",
              table);
}

TEST(ResultsTable, EmptySystemIsTheHeaderAlone) {
    EXPECT_EQ(std::string(RESULTS_TABLE_HEADER) + "\r\n", table_of(LineStorage{}));
}

}  // namespace
}  // namespace stormsewer
