// Input that cannot make a sound design stops the run early, with a message
// on standard error naming the file, exit status 1, and no design work that
// could not be saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scenario_support.h"
#include "support/banner_lines.h"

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
    std::string names_file;  // the file the message names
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

// The KS line without its comma: its description takes "40" from the next
// line, and every later number takes the description of the line before it:
// N reads "N", which is 0.
std::string ks_line_without_comma() {
    std::string text = SystemFile{}.text();
    const std::string ks_line = "80, KS\r\n";
    text.replace(text.find(ks_line), ks_line.size(), "80\r\n");
    return text;
}

// A label is read as its first 4096 characters; a report name holding it
// twice is longer than any file name may be, so the report cannot be created.
SystemFile with_label_of_5000_characters() {
    SystemFile system;
    system.lines = {{std::string(5000, 'x'), "10000", "100", "0.5", "0"}};
    return system;
}

const std::vector<StopCase> STOP_CASES = {
    {"NoSystemFile",
     {{"circular_duct.dat", shipped("circular_duct.dat")}},
     "input_system.dat",
     " \r\n \r\n \r\n"},
    {"CountZero",
     {{"input_system.dat", with_count("0").text()}},
     "input_system.dat",
     after_data_block(" 0")},
    {"CountNegative",
     {{"input_system.dat", with_count("-3").text()}},
     "input_system.dat",
     after_data_block("-3")},
    {"CountNotWhole",
     {{"input_system.dat", with_count("2.5").text()}},
     "input_system.dat",
     after_data_block(" 2.5")},
    {"CountInfinite",
     {{"input_system.dat", with_count("1e39").text()}},
     "input_system.dat",
     after_data_block(" inf")},
    {"NoDuctTable", {{"input_system.dat", SystemFile{}.text()}}, "circular_duct.dat", " 0.5\r\n"},
    {"ShortDuctTable",
     {{"input_system.dat", SystemFile{}.text()}, {"circular_duct.dat", duct_values(899)}},
     "circular_duct.dat",
     " 0.5\r\n"},
    {"FewerRecords",
     {{"input_system.dat", with_count("3").text()},
      {"circular_duct.dat", shipped("circular_duct.dat")}},
     "input_system.dat",
     INCOMPLETE_TAIL},
    {"HugeCountOverThreeRecords",
     {{"input_system.dat", with_count("1e9").text()},
      {"circular_duct.dat", shipped("circular_duct.dat")}},
     "input_system.dat",
     INCOMPLETE_TAIL},
    {"DescriptionWithoutItsComma",
     {{"input_system.dat", ks_line_without_comma()}},
     "input_system.dat",
     after_data_block(" 0")},
    {"LabelOf5000Characters",
     {{"input_system.dat", with_label_of_5000_characters().text()},
      {"circular_duct.dat", shipped("circular_duct.dat")}},
     "line_from_" + std::string(4096, 'x') + "_to_",
     // the label line's rest shifted the records by one field
     "\r\nMake attention, check if input file has the correct number of lines\r\n"},
    // Beyond every 64-bit count: held to the largest, the one record runs out.
    {"CountBeyondEveryInteger",
     {{"input_system.dat", with_count("1e30").text()},
      {"circular_duct.dat", shipped("circular_duct.dat")}},
     "input_system.dat",
     INCOMPLETE_TAIL},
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
                         [](const auto& test_info) { return test_info.param.name; });

TEST(StoppedRun, FewerRecordsShowsTheCompleteRecordsOnly) {
    SystemFile system = with_count("3");
    system.lines.push_back({"A2", "5000", "50", "0.4", "1"});
    const auto run = run_program(
        "stop_fewer_shown",
        {{"input_system.dat", system.text()}, {"circular_duct.dat", shipped("circular_duct.dat")}},
        "\n\n");
    EXPECT_NE(run.console.find("    A1 "), std::string::npos);
    EXPECT_NE(run.console.find("    A2 "), std::string::npos);
    EXPECT_EQ(count_of(run.console, "\r\n    A"), 2u) << run.console;
}

TEST(FileNames, LabelsCannotChangeWhereFilesGo) {
    SystemFile system;
    system.lines = {{"../up", "10000", "100", "0.5", "0"},
                    {"a\\b:c*d?e\"f<g>h|i", "10000", "100", "0.5", "1"}};
    const auto run = run_program(
        "names_unsafe",
        {{"input_system.dat", system.text()}, {"circular_duct.dat", shipped("circular_duct.dat")}},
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
    const auto run = run_program(
        "extra_records",
        {{"input_system.dat", system.text()}, {"circular_duct.dat", shipped("circular_duct.dat")}},
        "\n\n1\n\n1\n\n1\n1\n\n\n");
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_NE(
        run.console.find("Make attention, check if input file has the correct number of lines"),
        std::string::npos);
    EXPECT_TRUE(run.has_file("line_from_A1_to_A1.txt"));
}

// Labels that name other folders: every file stays in the run's folder, and
// nothing appears beside it.
struct LabelCase {
    std::string name;
    std::string label;
    std::string safe;  // the label as it stands in the file names
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

const std::vector<LabelCase> LABEL_CASES = {
    {"BackslashesUp", "..\\..\\evil", ".._.._evil"},
    {"RootedPath", "/../evil", "_.._evil"},
};

class UnsafeLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(UnsafeLabel, WritesOnlyInTheRunFolder) {
    const LabelCase& c = GetParam();
    SystemFile system;
    system.lines = {{c.label, "10000", "100", "0.5", "0"}};
    // The run's folder is the only entry of a parent of its own.
    const auto run = run_program(
        "unsafe_label_" + c.name + "/run",
        {{"input_system.dat", system.text()}, {"circular_duct.dat", shipped("circular_duct.dat")}},
        "\n\n1\n\n1\n\n1\n1\n\n\n");
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::string ends = "_from_" + c.safe + "_to_" + c.safe;
    const auto files = run.files();
    EXPECT_EQ(files.size(), 4u);
    EXPECT_TRUE(files.count("line" + ends + ".txt"));
    ASSERT_TRUE(files.count("input_system" + ends + ".dat"));
    EXPECT_EQ(files.at("input_system" + ends + ".dat"), system.text());
    EXPECT_NE(run.console.find("  Line from " + c.label + "\r\n"), std::string::npos);
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(run.folder.parent_path())) {
        beside.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(beside, std::vector<std::string>{"run"});
}

INSTANTIATE_TEST_SUITE_P(Labels, UnsafeLabel, ::testing::ValuesIn(LABEL_CASES),
                         [](const auto& test_info) { return test_info.param.name; });

TEST(ShiftedFields, ALabelLineWithoutItsCommaShiftsTheRecordWithAWarning) {
    // The label's description takes "10000"; each number then takes the
    // description of the line before it, so surface, length, PHI and kind
    // all read 0, and the last description meets the end of the file. The
    // run warns where the shift begins and designs what it read.
    std::string text = SystemFile{}.text();
    const std::string label_line = "A1, label\r\n";
    text.replace(text.find(label_line), label_line.size(), "A1\r\n");
    const auto run = run_program(
        "label_without_comma",
        {{"input_system.dat", text}, {"circular_duct.dat", shipped("circular_duct.dat")}},
        "\n\n1\n\n1\n\n1\n1\n\n\n");
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    std::string errors = run.errors;
    std::erase(errors, '\r');  // the line end of standard error is CR LF on Windows
    EXPECT_EQ(errors,
              "stormsewer: error: input_system.dat:11: the label of record 1 is expected here "
              "followed by a comma and a description, but the line ends before the description: "
              "it is read from line 12, and every later field shifts\n");
    // "    " A1 zone, " " surface zone, "  " length zone, PHI zone, "  " kind.
    const std::string row = "    A1" + std::string(8, ' ') + "  0" + std::string(11, ' ') + "   0" +
                            std::string(10, ' ') + " 0" + std::string(12, ' ') + "   0 ";
    EXPECT_NE(run.console.find("\r\n" + row +
                               "\r\n \r\n \r\nNumber of lines compatible with the input file\r\n"),
              std::string::npos)
        << run.console;
    EXPECT_TRUE(run.has_file("input_system_from_A1_to_A1.dat"));
}

// The warnings of the system file come under the banner, before the screen
// of the parameters, and before anything else the run writes on standard
// error; both streams hold the same bytes whether they go to one place (a
// terminal, `2>&1`) or to two, where the file may be checked beside the run.
struct WarnedCase {
    std::string name;
    std::string system;
    std::string answers;
    int exit_status;
    std::string warning;    // the one warning, without its line end
    std::string stop_part;  // in the stop message, empty for a finished run
};

void PrintTo(const WarnedCase& c, std::ostream* out) { *out << c.name; }

std::string label_without_its_comma() {
    std::string text = SystemFile{}.text();
    const std::string label_line = "A1, label\r\n";
    return text.replace(text.find(label_line), label_line.size(), "A1\r\n");
}

const std::string LABEL_SHIFT_WARNING =
    "stormsewer: error: input_system.dat:11: the label of record 1 is expected here followed "
    "by a comma and a description, but the line ends before the description: it is read from "
    "line 12, and every later field shifts";

const WarnedCase WARNED_CASES[] = {
    {"finished", label_without_its_comma(), "\n\n1\n\n1\n\n1\n1\n\n\n", 0, LABEL_SHIFT_WARNING, ""},
    {"stopped_at_the_records", with_count("2").text(), "\n\n", 1,
     "stormsewer: error: input_system.dat:9: N is 2, but the file holds 1 records",
     "fewer line records"},
    {"stopped_by_a_refused_answer", label_without_its_comma(), "\n\n7\n", 1, LABEL_SHIFT_WARNING,
     "must be 1, 2 or 3"},
    {"stopped_as_the_answers_end", label_without_its_comma(), "\n\n", 1, LABEL_SHIFT_WARNING,
     "input ended"},
};

class WarnedRun : public ::testing::TestWithParam<WarnedCase> {};

TEST_P(WarnedRun, TellsTheWarningsFirstWhereverTheStreamsGo) {
    const WarnedCase& c = GetParam();
    const std::map<std::string, std::string> files = {
        {"input_system.dat", c.system}, {"circular_duct.dat", shipped("circular_duct.dat")}};
    const auto apart = run_program("warned_apart_" + c.name, files, c.answers);
    const auto shared =
        run_program("warned_shared_" + c.name, files, c.answers, {}, Streams::shared);
    EXPECT_EQ(apart.exit_status, c.exit_status) << apart.errors;
    EXPECT_EQ(shared.exit_status, c.exit_status) << shared.console;

    std::string errors = apart.errors;
    std::erase(errors, '\r');  // the line end of standard error is CR LF on Windows
    ASSERT_EQ(errors.rfind(c.warning + "\n", 0), 0u) << errors;
    const std::string after_warning = errors.substr(c.warning.size() + 1);
    if (c.stop_part.empty()) {
        EXPECT_EQ(after_warning, "");
    } else {
        EXPECT_EQ(after_warning.rfind("stormsewer: ", 0), 0u) << errors;
        EXPECT_NE(after_warning.find(c.stop_part), std::string::npos) << errors;
        EXPECT_EQ(after_warning.find('\n'), after_warning.size() - 1) << "one stop message";
    }

    // One stream: the banner and its closing blank lines, the warning, the
    // rest of the console, then the stop message.
    std::string banner;
    for (const std::string& line : stormsewer::testing_support::BANNER_LINES) {
        banner += line + "\r\n";
    }
    ASSERT_EQ(apart.console.rfind(banner, 0), 0u) << apart.console;
    std::size_t parameters = banner.size();
    while (apart.console.compare(parameters, 3, " \r\n") == 0) parameters += 3;
    ASSERT_NE(apart.console.find("DATA FOR THE SYSTEM", parameters), std::string::npos);
    const std::size_t warning_bytes = apart.errors.find('\n') + 1;
    EXPECT_EQ(shared.console,
              apart.console.substr(0, parameters) + apart.errors.substr(0, warning_bytes) +
                  apart.console.substr(parameters) + apart.errors.substr(warning_bytes));
}

INSTANTIATE_TEST_SUITE_P(Streams, WarnedRun, ::testing::ValuesIn(WARNED_CASES),
                         [](const auto& test_info) { return test_info.param.name; });

// Answers that end before the design is complete, at each kind of question:
// the run stops with status 1 and a message, the report keeps everything
// written up to the question, and no summary and no copy are made. (An
// ended pause goes on: see the summary tests.)
SystemFile never_converging() {
    SystemFile system;
    system.tolerance = "-1";
    return system;
}

SystemFile two_lines() {
    SystemFile system;
    system.lines.push_back({"A2", "5000", "50", "0.4", "1"});
    return system;
}

std::string last_line(const std::string& text) {
    const auto lines = split_lines(text);
    return lines.empty() ? std::string() : lines.back();
}

struct EndedCase {
    std::string name;
    SystemFile system;
    std::string answers;  // all but the answer to the question that ends
    std::function<void(const ProgramRun&, const std::string& report)> check;
};

void PrintTo(const EndedCase& c, std::ostream* out) { *out << c.name; }

const std::vector<EndedCase> ENDED_CASES = {
    {"Menu", SystemFile{}, "\n\n",
     [](const ProgramRun& run, const std::string& report) {
         EXPECT_TRUE(run.console.ends_with("   -3- i slope of the line\r\n \r\n"));
         EXPECT_EQ(report.find("Line from"), std::string::npos);
     }},
    {"SpeedDiameter", SystemFile{}, "\n\n1\n\n1\n\n",
     [](const ProgramRun& run, const std::string& report) {
         EXPECT_TRUE(matches_mask(last_line(run.console), SPEED_CONSOLE_ROW)) << run.console;
         EXPECT_TRUE(matches_mask(last_line(report), SPEED_REPORT_ROW)) << report;
     }},
    {"SpeedDiameterAfterAFillAboveNineTenths", SystemFile{}, "\n\n1\n\n1\n\n0.3\n",
     [](const ProgramRun& run, const std::string&) {
         const auto rows = rows_of(run.console, SPEED_CONSOLE_DIAMETER_ROW);
         ASSERT_EQ(rows.size(), 1u);
         EXPECT_EQ(fields_of(rows[0])[6], "0.94");
         EXPECT_EQ(run.console.find("For the line from"), std::string::npos);
     }},
    {"SpeedLineConfirm", SystemFile{}, "\n\n1\n\n1\n\n1\n",
     [](const ProgramRun& run, const std::string& report) {
         EXPECT_EQ(last_line(run.console).rfind("For the line from A1 y/D=", 0), 0u) << run.console;
         EXPECT_EQ(report.find("For line from "), std::string::npos);
     }},
    {"ShearFirstDiameter", SystemFile{}, "\n\n2\n\n2\n",
     [](const ProgramRun& run, const std::string&) {
         EXPECT_TRUE(rows_of(run.console, SHEAR_ROW).empty());
     }},
    {"FillTooHigh", SystemFile{}, "\n\n2\n\n2\n0.2\n",
     [](const ProgramRun& run, const std::string& report) {
         EXPECT_EQ(rows_of(run.console, SHEAR_ROW).size(), 1u);
         EXPECT_EQ(rows_of(report, SHEAR_ROW).size(), 1u);
     }},
    {"ChosenFill", SystemFile{}, "\n\n2\n\n2\n0.2\n0\n",
     [](const ProgramRun& run, const std::string&) {
         EXPECT_EQ(rows_of(run.console, SHEAR_ROW).size(), 1u);
     }},
    {"NotConverging", never_converging(), "\n\n2\n\n2\n1\n" + std::string(11, '\n'),
     [](const ProgramRun& run, const std::string& report) {
         EXPECT_EQ(rows_of(run.console, SHEAR_ROW).size(), 11u);
         EXPECT_EQ(rows_of(report, SHEAR_ROW).size(), 11u);
         EXPECT_EQ(run.console.find("For the line from"), std::string::npos);
     }},
    {"SlopeChangeOfDiameter", SystemFile{}, "\n\n3\n\n0.01\n1\n\n0\n",
     [](const ProgramRun& run, const std::string&) {
         EXPECT_EQ(rows_of(run.console, SLOPE_ROW).size(), 1u);
         EXPECT_EQ(count_of(run.console, "For the line from A1"), 1u);
     }},
    {"SecondLineAfterAFirstOneDone", two_lines(), "\n\n1\n\n1\n\n1\n1\n\n\n",
     [](const ProgramRun& run, const std::string& report) {
         EXPECT_NE(run.console.find("  Line from A2\r\n"), std::string::npos);
         // The first line's block is in the report, kept.
         EXPECT_EQ(count_of(report, "For line from "), 1u);
         EXPECT_EQ(rows_of(report, LINE_BLOCK_ROW).size(), 1u);
     }},
};

class EndedQuestion : public ::testing::TestWithParam<EndedCase> {};

TEST_P(EndedQuestion, StopsKeepingTheReport) {
    const EndedCase& c = GetParam();
    const auto run = run_program("ended_" + c.name,
                                 {{"input_system.dat", c.system.text()},
                                  {"circular_duct.dat", shipped("circular_duct.dat")}},
                                 c.answers);
    const std::string report_name = "line_from_A1_to_" + c.system.lines.back().label + ".txt";
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.errors.find("input ended"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(report_name), std::string::npos) << run.errors;
    EXPECT_EQ(run.console.find("The results are saved in"), std::string::npos);
    EXPECT_EQ(run.files().size(), 3u) << "the two input files and the report, no copy";
    ASSERT_TRUE(run.has_file(report_name));
    const std::string report = run.file(report_name);
    EXPECT_EQ(report.rfind(BANNER_LINE_1, 0), 0u);
    EXPECT_EQ(report.find("SUMMARY\r\n"), std::string::npos);
    c.check(run, report);
}

INSTANTIATE_TEST_SUITE_P(Questions, EndedQuestion, ::testing::ValuesIn(ENDED_CASES),
                         [](const auto& test_info) { return test_info.param.name; });

}  // namespace
