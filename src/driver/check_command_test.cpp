/*
 * Compares the warnings a run tells about an opened system file with the problems the check finds
 * in the same text. One sound text is varied by replacing a piece of it, and each variant is
 * written to disk, opened, checked through the open file and then read once more through that same
 * file.
 */
#include "driver/check_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "input/system_check.h"
#include "support/working_folder.h"
#include "text/console.h"
#include "text/whole_file.h"

namespace stormsewer {
namespace {

using testing_support::WorkingFolder;

const std::string SOUND_SYSTEM =
    "Branch\r\nsecond title\r\n80, KS\r\n50, a\r\n0.4, n\r\n1, variability\r\n40, v0\r\n"
    "0.1, MIN\r\n1, number of lines\r\nLines\r\nA1, head\r\n18500, surface\r\n140, length\r\n"
    "0.65, PHI\r\n0, kind\r\n";

// Replaces the first occurrence. `from` must occur in the text: otherwise find gives npos and
// replace throws, here while the table of cases is being built.
std::string with(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

struct WarningsCase {
    const char* name;
    std::string system;
    std::size_t warning_count;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name instead of the
// members of the struct.
void PrintTo(const WarningsCase& c, std::ostream* out) { *out << c.name; }

const WarningsCase WARNINGS_CASES[] = {
    {"sound", SOUND_SYSTEM, 0},
    {"label_without_its_comma", with(SOUND_SYSTEM, "A1, head\r\n", "A1\r\n"), 1},
    {"label_ending_with_a_blank", with(SOUND_SYSTEM, "A1, head\r\n", "A1 , head\r\n"), 1},
    {"more_lines_than_records", with(SOUND_SYSTEM, "1, number", "3, number"), 1},
    // Not a system file at all: every slip is told, as the check tells it.
    {"empty", "", 1},
};

class SystemFileWarningsTest : public WorkingFolder,
                               public ::testing::WithParamInterface<WarningsCase> {};

// The run's warnings are the check's problems of the very bytes it designs
// (never those of a text read short), and the file is read again from its
// first byte afterwards.
TEST_P(SystemFileWarningsTest, AreTheChecksOfTheBytesTheRunReads) {
    const WarningsCase& c = GetParam();
    // Binary mode keeps each "\r\n" as written, and the temporary stream closes the file at the
    // end of the statement, before it is opened for reading.
    std::ofstream("input_system.dat", std::ios::binary) << c.system;
    std::string reason;
    const auto file = console::open_regular_file("input_system.dat", reason);
    ASSERT_TRUE(file) << reason;

    std::vector<std::string> warnings;
    ASSERT_TRUE(system_file_warnings(*file, "shown.dat", warnings, reason)) << reason;
    std::vector<std::string> expected;
    for (const CheckProblem& problem : check_system_text(c.system).problems) {
        expected.push_back("stormsewer: " + std::string(severity_word(problem.severity)) +
                           ": shown.dat:" + std::to_string(problem.line) + ": " + problem.message);
    }
    EXPECT_EQ(warnings, expected);
    // The expected list comes from the same check, so two empty lists would agree; the fixed count
    // rules that out.
    EXPECT_EQ(warnings.size(), c.warning_count) << ::testing::PrintToString(warnings);

    std::string again;
    // Reads on from where the call left the file, without reopening it, so a missing rewind would
    // show as a text cut short.
    ASSERT_TRUE(read_whole_file(*file, again, reason)) << reason;
    EXPECT_EQ(again, c.system);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemFileWarningsTest, ::testing::ValuesIn(WARNINGS_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace stormsewer
