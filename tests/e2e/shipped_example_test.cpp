// The shipped example designed end to end in each mode, with answers piped
// from a file (the answers an engineer typed at a terminal for it).
#include <gtest/gtest.h>

#include <string>

#include "scenario_support.h"

namespace {

using namespace e2e;

struct ExampleCase {
    std::string mode;
    int fixed_column;         // the column of the line block that the mode fixes
    std::string fixed_value;  // as the block writes it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExampleCase. Failures then name the mode instead of dumping the bytes of the struct.
void PrintTo(const ExampleCase& c, std::ostream* out) { *out << "mode " << c.mode; }

class ShippedExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ShippedExample, DesignsEveryLineAndCopiesTheInput) {
    const ExampleCase& c = GetParam();
    // The mode picks the answers file, so a new case needs an example_mode file of its own.
    const std::string answers =
        file_bytes(source_dir() / "tests" / "e2e" / "answers" / ("example_mode" + c.mode + ".txt"));
    ASSERT_FALSE(answers.empty());
    const auto run = run_program("example_mode_" + c.mode,
                                 {{"input_system.dat", shipped("input_system.dat")},
                                  {"circular_duct.dat", shipped("circular_duct.dat")}},
                                 answers);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_TRUE(run.errors.empty());
    EXPECT_NE(run.console.find("Number of lines compatible with the input file\r\n"),
              std::string::npos);

    const std::string report = run.file("line_from_A1_to_M2.txt");
    // Rows are recognised by their shape alone, so exactly eight matches means one block row for
    // each of the eight labels below.
    const auto blocks = rows_of(report, LINE_BLOCK_ROW);
    ASSERT_EQ(blocks.size(), 8u);
    for (const auto& row : blocks) {
        const auto fields = fields_of(row);
        // Fields are split at blanks and counted from 0, so column 2 is the third value of the
        // row. The comparison is on text, decimals included: "1.0" would not match "1.000".
        EXPECT_EQ(fields[static_cast<std::size_t>(c.fixed_column)], c.fixed_value) << row;
    }
    for (const std::string label : {"A1", "A2", "A3", "B1", "B2", "B3", "M1", "M2"}) {
        // The line ends on both sides make the heading match only as a complete line.
        EXPECT_NE(report.find("\r\nFor line from " + label + ":\r\n"), std::string::npos) << label;
        EXPECT_NE(run.console.find("\r\n_______________\r\n  Line from " + label + "\r\n"),
                  std::string::npos)
            << label;
    }
    EXPECT_EQ(run.file("input_system_from_A1_to_M2.dat"), shipped("input_system.dat"));
    EXPECT_NE(run.console.find("The results are saved in line_from_A1_to_M2.txt file\r\n"),
              std::string::npos);
}

// Each case pairs a mode with the column it holds constant: 1.000 in column 2 for mode 1, 2.0 in
// column 5 for mode 2, 0.005000 in column 4 for mode 3. These values must agree with the answers
// files.
INSTANTIATE_TEST_SUITE_P(Modes, ShippedExample,
                         ::testing::Values(ExampleCase{"1", 2, "1.000"}, ExampleCase{"2", 5, "2.0"},
                                           ExampleCase{"3", 4, "0.005000"}),
                         [](const auto& test_info) { return "Mode" + test_info.param.mode; });

}  // namespace
