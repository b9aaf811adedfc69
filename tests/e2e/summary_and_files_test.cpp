// The end of a run: the summary table, the totals and weighted means, the
// copy of the input file, and what a stopped run leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "scenario_support.h"

namespace {

using namespace e2e;

constexpr const char* SUMMARY_MASK =
    "#######.## ########.## ##.### ####.## ###.### ###.## ##.##### ##.###";

std::string totals_line(const std::string& text, const std::string& value) {
    return text + std::string(14, ' ') + value + "\r\n";
}

// Two lines of 100 m and 300 m designed at 1 and 2 m/s.
SystemFile two_line_system() {
    SystemFile system;
    system.lines = {{"A1", "10000", "100", "0.5", "0"}, {"A2", "5000", "300", "0.5", "1"}};
    return system;
}

const std::string TWO_LINE_ANSWERS =
    "\n\n1\n"
    "\n1\n\n1\n1\n\n"  // A1: catchment pause, v 1, iteration pause, D 1, accept, end pause
    "\n2\n\n1\n1\n\n"  // A2: v 2
    "\n";              // last pause

TEST(FinalSummary, WeightedMeansAndTotalsOnBothChannels) {
    const auto system = two_line_system();
    const auto run = run_program(
        "summary_weighted",
        {{"input_system.dat", system.text()}, {"circular_duct.dat", shipped("circular_duct.dat")}},
        TWO_LINE_ANSWERS);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::string report = run.file("line_from_A1_to_A2.txt");
    for (const std::string& text : {run.console, report}) {
        EXPECT_NE(
            text.find(totals_line("Total length of the line is          [m]  ", "    400.00")),
            std::string::npos);
        EXPECT_NE(
            text.find(totals_line("Weighted mean of speed              [m/s] ", "      1.750")),
            std::string::npos);
        // S tot. of the last line, an INT line gathering both: 15000 m^2.
        EXPECT_NE(
            text.find(totals_line("Total surface of the line is        [m^2] ", "  15000.00")),
            std::string::npos);
        EXPECT_NE(text.find("\r\n\\\\For systems to reassemble//\r\n"), std::string::npos);
        EXPECT_NE(text.find(std::string(30, ' ') + "SUMMARY\r\n"), std::string::npos);
    }
    EXPECT_NE(run.console.find("The results are saved in line_from_A1_to_A2.txt file\r\n"),
              std::string::npos);
    // The console's last line is the weighted mean of y/D; the pause shows nothing.
    const auto console_lines = split_lines(run.console);
    ASSERT_FALSE(console_lines.empty());
    EXPECT_EQ(console_lines.back().rfind("Weighted mean of y/D media           [-]  ", 0), 0u);
    // Summary rows: label then the mask, once per channel each.
    for (const std::string label : {"A1", "A2"}) {
        const std::string prefix = "    " + label;
        std::size_t rows = 0;
        for (const auto& text : {run.console, report}) {
            for (const auto& line : split_lines(text)) {
                if (line.rfind(prefix, 0) == 0 &&
                    matches_mask(line.substr(prefix.size()), SUMMARY_MASK))
                    ++rows;
            }
        }
        EXPECT_EQ(rows, 2u) << label;
    }
    EXPECT_EQ(run.file("input_system_from_A1_to_A2.dat"), system.text());
}

TEST(FinalSummary, LargeFlowOverflowsItsFieldAndShiftsTheRow) {
    SystemFile system;
    system.lines = {{"A1", "200000", "100", "0.5", "0"}};  // 20 ha: well over 1000 l/s
    const auto run = run_program(
        "summary_overflow",
        {{"input_system.dat", system.text()}, {"circular_duct.dat", shipped("circular_duct.dat")}},
        "\n\n1\n\n1\n\n3\n1\n\n\n");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    std::string row;
    for (const auto& line : split_lines(run.console)) {
        if (line.rfind("    A1 ", 0) == 0) row = line;
    }
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row.size(), 4 + 2 + std::string(SUMMARY_MASK).size() + 2);
    const std::size_t percent = row.find('%');
    ASSERT_NE(percent, std::string::npos);
    // "###.##" gets a flow of four integer digits: "%dddd.dd".
    EXPECT_EQ(row.substr(percent + 5, 1), ".");
}

TEST(FinalSummary, ASecondRunReplacesTheReportAndTheCopy) {
    const SystemFile system;
    const auto run = run_program(
        "summary_replace",
        {{"input_system.dat", system.text()},
         {"circular_duct.dat", shipped("circular_duct.dat")},
         {"line_from_A1_to_A1.txt", "an older report, much longer " + std::string(100000, 'x')},
         {"input_system_from_A1_to_A1.dat", std::string(100000, 'y')}},
        "\n\n1\n\n1\n\n1\n1\n\n\n");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.file("input_system_from_A1_to_A1.dat"), system.text());
    const std::string report = run.file("line_from_A1_to_A1.txt");
    EXPECT_EQ(report.rfind(std::string(75, '*') + "\r\n", 0), 0u);
    EXPECT_EQ(report.find("older"), std::string::npos);
    EXPECT_EQ(report.find("xxxx"), std::string::npos);
}

TEST(FinalSummary, ACopyThatCannotBeMadeIsAFailure) {
    // A folder already holds the copy's name.
    const auto run = run_program("summary_copy_fails",
                                 {{"input_system.dat", SystemFile{}.text()},
                                  {"circular_duct.dat", shipped("circular_duct.dat")},
                                  {"input_system_from_A1_to_A1.dat", FOLDER}},
                                 "\n\n1\n\n1\n\n1\n1\n\n\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.errors.find("input_system.dat"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("input_system_from_A1_to_A1.dat"), std::string::npos) << run.errors;
    // The summary and the report are complete all the same.
    EXPECT_EQ(split_lines(run.console).back().rfind("Weighted mean of y/D media", 0), 0u);
    EXPECT_NE(run.file("line_from_A1_to_A1.txt").find("Weighted mean of y/D media"),
              std::string::npos);
}

TEST(EndedInput, AQuestionWithNoAnswerStopsAndKeepsTheReport) {
    // The answers end at the speed question of the first line.
    const auto run = run_program("ended_mid_line",
                                 {{"input_system.dat", SystemFile{}.text()},
                                  {"circular_duct.dat", shipped("circular_duct.dat")}},
                                 "\n\n1\n\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.errors.find("input ended"), std::string::npos) << run.errors;
    const std::string report = run.file("line_from_A1_to_A1.txt");
    EXPECT_NE(report.find("  Line from A1\r\n"), std::string::npos);
    // The catchment row is the last thing written before the question.
    const auto lines = split_lines(report);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("100 ", 0), 0u) << lines.back();
    EXPECT_FALSE(run.has_file("input_system_from_A1_to_A1.dat"));
}

TEST(EndedInput, AnEndedPauseGoesOn) {
    // Everything answered but the last pause.
    const auto run = run_program("ended_last_pause",
                                 {{"input_system.dat", SystemFile{}.text()},
                                  {"circular_duct.dat", shipped("circular_duct.dat")}},
                                 "\n\n1\n\n1\n\n1\n1\n\n");
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_TRUE(run.has_file("input_system_from_A1_to_A1.dat"));
}

TEST(EndedInput, ALastLineOfBlanksIsEnded) {
    const auto run = run_program("ended_blanks",
                                 {{"input_system.dat", SystemFile{}.text()},
                                  {"circular_duct.dat", shipped("circular_duct.dat")}},
                                 "\n\n1\n\n   ");
    EXPECT_EQ(run.exit_status, 1);
}

}  // namespace
