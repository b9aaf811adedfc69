// Input that cannot make a sound design stops the run early, with a message
// on standard error naming the file, exit status 1, and no design work that
// could not be saved.
#include <gtest/gtest.h>

#include <string>

#include "scenario_support.h"

namespace {

using namespace e2e;

const std::string BANNER_LINE_1 = std::string(75, '*') + "\r\n";

std::string duct_values(int count) {
    std::string text;
    for (int value = 0; value < count; ++value) text += "0.5\r\n";
    return text;
}

struct StopCase {
    std::string name;
    std::map<std::string, std::string> files;
    std::string names_file;       // the file the message names
    std::string console_ends_with;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }


SystemFile with_count(const std::string& count) {
    SystemFile system;
    system.line_count = count;
    return system;
}

std::string after_data_block(const std::string& count_shown) {
    return "Numbers of lines to design [-]=" + count_shown + "\r\n";
}

const std::string INCOMPLETE_TAIL =
    " \r\n \r\nMake attention, check if input file has the correct number of lines\r\n";

const std::vector<StopCase> STOP_CASES = {
    {"NoSystemFile", {{"circular_duct.dat", shipped("circular_duct.dat")}}, "input_system.dat",
     " \r\n \r\n \r\n"},
    {"CountZero", {{"input_system.dat", with_count("0").text()}}, "input_system.dat",
     after_data_block(" 0")},
    {"CountNegative", {{"input_system.dat", with_count("-3").text()}}, "input_system.dat",
     after_data_block("-3")},
    {"CountNotWhole", {{"input_system.dat", with_count("2.5").text()}}, "input_system.dat",
     after_data_block(" 2.5")},
    {"CountInfinite", {{"input_system.dat", with_count("1e39").text()}}, "input_system.dat",
     after_data_block(" inf")},
    {"NoDuctTable", {{"input_system.dat", SystemFile{}.text()}}, "circular_duct.dat",
     " 0.5\r\n"},
    {"ShortDuctTable",
     {{"input_system.dat", SystemFile{}.text()}, {"circular_duct.dat", duct_values(899)}},
     "circular_duct.dat", " 0.5\r\n"},
    {"FewerRecords",
     {{"input_system.dat", with_count("3").text()},
      {"circular_duct.dat", shipped("circular_duct.dat")}},
     "input_system.dat", INCOMPLETE_TAIL},
    {"HugeCountOverThreeRecords",
     {{"input_system.dat", with_count("1e9").text()},
      {"circular_duct.dat", shipped("circular_duct.dat")}},
     "input_system.dat", INCOMPLETE_TAIL},
    // Beyond every 64-bit count: held to the largest, the one record runs out.
    {"CountBeyondEveryInteger",
     {{"input_system.dat", with_count("1e30").text()},
      {"circular_duct.dat", shipped("circular_duct.dat")}},
     "input_system.dat", INCOMPLETE_TAIL},
};

class StoppedRun : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppedRun, StopsWithAMessageAndNoReport) {
    const StopCase& c = GetParam();
    // Answers enough for any pause before the stop.
    const auto run = run_program("stop_" + c.name, c.files, "\n\n\n\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.errors.find(c.names_file), std::string::npos) << run.errors;
    EXPECT_EQ(run.console.rfind(BANNER_LINE_1, 0), 0u);
    ASSERT_GE(run.console.size(), c.console_ends_with.size());
    EXPECT_EQ(run.console.substr(run.console.size() - c.console_ends_with.size()),
              c.console_ends_with);
    EXPECT_EQ(run.files().size(), c.files.size()) << "no file is created";
}

INSTANTIATE_TEST_SUITE_P(Decisions, StoppedRun, ::testing::ValuesIn(STOP_CASES),
                         [](const auto& info) { return info.param.name; });

TEST(StoppedRun, FewerRecordsShowsTheCompleteRecordsOnly) {
    SystemFile system = with_count("3");
    system.lines.push_back({"A2", "5000", "50", "0.4", "1"});
    const auto run = run_program("stop_fewer_shown",
                                 {{"input_system.dat", system.text()},
                                  {"circular_duct.dat", shipped("circular_duct.dat")}},
                                 "\n\n");
    EXPECT_NE(run.console.find("    A1 "), std::string::npos);
    EXPECT_NE(run.console.find("    A2 "), std::string::npos);
    EXPECT_EQ(count_of(run.console, "\r\n    A"), 2u) << run.console;
}

TEST(FileNames, LabelsCannotChangeWhereFilesGo) {
    SystemFile system;
    system.lines = {{"../up", "10000", "100", "0.5", "0"}, {"a\\b:c*d?e\"f<g>h|i", "10000", "100", "0.5", "1"}};
    const auto run = run_program("names_unsafe",
                                 {{"input_system.dat", system.text()},
                                  {"circular_duct.dat", shipped("circular_duct.dat")}},
                                 "\n\n1\n\n1\n\n1\n1\n\n\n1\n\n1\n1\n\n\n");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::string safe = "_from_.._up_to_a_b_c_d_e_f_g_h_i";
    EXPECT_TRUE(run.has_file("line" + safe + ".txt"));
    EXPECT_TRUE(run.has_file("input_system" + safe + ".dat"));
    EXPECT_NE(run.console.find("The results are saved in line" + safe + ".txt file"),
              std::string::npos);
    // The labels themselves are shown as read.
    EXPECT_NE(run.console.find("  Line from ../up\r\n"), std::string::npos);
    EXPECT_EQ(run.files().size(), 4u);
}

TEST(FileNames, ExtraRecordsAreNotReadAndTheRunGoesOn) {
    SystemFile system = with_count("1");
    system.lines.push_back({"A2", "5000", "50", "0.4", "1"});
    const auto run = run_program("extra_records",
                                 {{"input_system.dat", system.text()},
                                  {"circular_duct.dat", shipped("circular_duct.dat")}},
                                 "\n\n1\n\n1\n\n1\n1\n\n\n");
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_NE(run.console.find("Make attention, check if input file has the correct number of lines"),
              std::string::npos);
    EXPECT_TRUE(run.has_file("line_from_A1_to_A1.txt"));
}

}  // namespace
