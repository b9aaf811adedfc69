/*
 * Runs the checks of a system file and of a duct table on texts held in memory and on the two
 * shipped files, and compares the problems they tell with expected lines and messages. The system
 * cases start from one clean text of three records, change a copy of it through small edit
 * functions, join the lines and look for a single problem at a known line. The duct cases do the
 * same on a generated table of 900 values. Another test feeds the same bytes to the check and to
 * the program's own readers and compares what both got, so that the check cannot drift away from
 * what a run reads. The constant lines are shared by the tests and are copied before they are
 * changed.
 */
#include "input/system_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "input/line_records.h"
#include "support/file_bytes.h"
#include "text/field_reader.h"
#include "text/input_channel.h"
#include "text/text_channel.h"

namespace stormsewer {
namespace {

// A system of three records in the layout, one string a line; the slips of
// the cases below are made on it.
const std::vector<std::string> SYSTEM = {
    "Storm sewer of the east quarter",  // 1
    "Three lines",                      // 2
    "80, KS",                           // 3
    "50, a",                            // 4
    "0.4, n",                           // 5
    "1, variability",                   // 6
    "40, v0",                           // 7
    "0.1, MIN",                         // 8
    "3, N",                             // 9
    "Lines",                            // 10
    "A1, head",                         // 11
    "18500, surface",                   // 12
    "140, length",                      // 13
    "0.65, PHI",                        // 14
    "0, kind",                          // 15
    "A2, branch",                       // 16
    "12000, surface",                   // 17
    "110, length",                      // 18
    "0.55, PHI",                        // 19
    "1, kind",                          // 20
    "M1, main",                         // 21
    "7200, surface",                    // 22
    "210, length",                      // 23
    "0.7, PHI",                         // 24
    "2, kind",                          // 25
};

// The last line gets its line end too, so a text built here ends in CR LF; a test that wants a
// file without its last line end has to cut those two characters off.
std::string crlf_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

using Edit = std::function<void(std::vector<std::string>&)>;

// Line numbers count from 1 as in the messages, hence the minus 1. The lambda captures by value
// because it runs long after this function has returned, when the parameters are gone; a capture
// by reference would dangle.
Edit replace_line(std::size_t line, std::string text) {
    return [=](std::vector<std::string>& lines) { lines[line - 1] = text; };
}
Edit remove_line(std::size_t line) {
    // The offset is cast to a signed type because iterator differences are signed. The line must
    // exist: erasing at the end iterator is undefined.
    return [=](std::vector<std::string>& lines) { lines.erase(lines.begin() + long(line - 1)); };
}
Edit insert_line(std::size_t line, std::string text) {
    return [=](std::vector<std::string>& lines) {
        lines.insert(lines.begin() + long(line - 1), text);
    };
}

// One slip and the single problem it must give. A case that leaves out the last member gets an
// error through its default, so only the cases that expect a warning spell the severity out.
struct SlipCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters and
    // digits (googletest refuses blanks and punctuation).
    const char* name;
    // Applied in the order written, each to the result of the one before.
    std::vector<Edit> edits;
    std::size_t line;          // where the one problem is told
    std::string message_part;  // a part of its message
    // An error where a run does not read the file as written.
    Severity severity = Severity::error;
};

// Carries no state of its own; it only ties the parameter type to the suite, and each case edits
// its own copy of the lines.
class Slips : public ::testing::TestWithParam<SlipCase> {};

// Exactly one problem is demanded, not at least one: a slip that puts later fields out of step
// must not set off a chain of follow-up messages.
TEST_P(Slips, EachToldOnceAtItsLine) {
    std::vector<std::string> lines = SYSTEM;
    for (const Edit& edit : GetParam().edits) edit(lines);
    const SystemCheck check = check_system_text(crlf_text(lines));
    // Lists the problems found, so that a failing count shows what was told instead of a bare
    // number.
    std::string told;
    for (const CheckProblem& problem : check.problems)
        told += std::to_string(problem.line) + ": " + problem.message + "\n";
    // An ASSERT, not an EXPECT: the lines below read problems[0], which does not exist when the
    // check found nothing.
    ASSERT_EQ(1u, check.problems.size()) << told;
    EXPECT_EQ(GetParam().line, check.problems[0].line) << check.problems[0].message;
    // Only a part of the message is looked for, so a case can pin the words that matter to it and
    // leave the rest of the wording open.
    EXPECT_NE(std::string::npos, check.problems[0].message.find(GetParam().message_part))
        << check.problems[0].message;
    EXPECT_EQ(GetParam().severity, check.problems[0].severity) << check.problems[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    SystemFile, Slips,
    ::testing::Values(
        // Fields read from another line than the layout gives them.
        SlipCase{"DecimalComma",
                 {replace_line(19, "0,55, PHI")},
                 19,
                 "PHI of record 2 (A2) is expected here, but \"0,55\" has a decimal comma"},
        SlipCase{"DecimalCommaWithoutDescription",
                 {replace_line(14, "0,65")},
                 14,
                 "\"0,65\" has a decimal comma"},
        SlipCase{"CommaInADescription",
                 {replace_line(4, "50, a of the curve, in mm")},
                 4,
                 "the line holds more than a and a description"},
        SlipCase{"CommaInATitle",
                 {replace_line(2, "Three lines, one main")},
                 2,
                 "the line holds more than the second title"},
        SlipCase{"ValueLineWithoutDescription",
                 {replace_line(18, "110")},
                 18,
                 "the length of record 2 (A2) is expected here followed by a comma and a "
                 "description, but the line ends before the description: it is read from line 19"},
        SlipCase{"LabelLineWithoutComma",
                 {replace_line(21, "M1")},
                 21,
                 "the label of record 3 is expected here followed by a comma"},
        SlipCase{"BlankLineInTheMiddle",
                 {insert_line(16, "")},
                 16,
                 "an empty line, where the label of record 2 was expected"},
        SlipCase{"BlankLineAmongTheParameters",
                 {insert_line(6, "  ")},
                 6,
                 "an empty line, where the variability was expected"},
        // A line missing: what follows it is read one line early, and the
        // kind of the record takes the next label (or N the heading). Told
        // at the line where the shift begins: the line put back that makes
        // the file read in step, its descriptions fitting their lines.
        SlipCase{"MissingLineInARecord",
                 {remove_line(18)},
                 18,
                 "a line is missing here: the length of record 2 (A2) is expected, and every "
                 "later field is read one line early (the kind of record 2 (A2) takes \"M1\" from "
                 "line 20)"},
        SlipCase{"MissingLabelLine",
                 {remove_line(16)},
                 16,
                 "a line is missing here: the label of record 2 is expected"},
        SlipCase{"MissingKindLine",
                 {remove_line(15)},
                 15,
                 "a line is missing here: the kind of record 1 (A1) is expected"},
        SlipCase{"MissingParameterLine",
                 {remove_line(4)},
                 4,
                 "a line is missing here: a is expected, and every later field is read one line "
                 "early (N takes \"Lines\" from line 9)"},
        SlipCase{"MissingCountLine", {remove_line(9)}, 9, "a line is missing here: N is expected"},
        SlipCase{"LastLineMissing",
                 {remove_line(25)},
                 25,
                 "a line is missing here: the kind of record 3 (M1) is expected, and the file ends "
                 "before it"},
        // Descriptions that do not tell the lines apart: the first line the
        // shift may begin at, and the last.
        SlipCase{
            "MissingLineDescriptionsAlike",
            {replace_line(12, "18500, x"), replace_line(13, "140, x"), replace_line(14, "0.65, x"),
             replace_line(15, "0, x"), replace_line(17, "12000, x"), replace_line(19, "0.55, x"),
             replace_line(20, "1, x"), remove_line(18)},
            17,
            "a line is missing here or below, up to line 20 (one of the surface of record 2 "
            "(A2) to the kind of record 2 (A2)), and every later field is read one line early "
            "(the kind of record 2 (A2) takes \"M1\" from line 20)"},
        // Text where the kind is expected, but no line missing: put back
        // anywhere, a line leaves the file out of step.
        SlipCase{"KindWrittenAsAWord",
                 {replace_line(20, "INT, kind")},
                 20,
                 "the kind of record 2 (A2) is expected here, but \"INT\" is not a number: a run "
                 "reads 0"},
        SlipCase{"VariabilityTwo",
                 {replace_line(6, "2, variability")},
                 6,
                 "the variability must be 0 or 1, not 2: a run takes any value but 1 as 0"},
        // Values.
        SlipCase{"NotANumber",
                 {replace_line(13, "14O, length")},
                 13,
                 "the length of record 1 (A1) is expected here, but \"14O\" is not a number: a run "
                 "reads 14"},
        SlipCase{"BinaryWithADigitTwo",
                 {replace_line(13, "&B102, length")},
                 13,
                 "\"&B102\" is not a number: a run reads 2"},
        SlipCase{
            "EmptyValue", {replace_line(7, ", v0")}, 7, "the line holds no value: a run reads 0"},
        SlipCase{"CountNotWhole",
                 {replace_line(9, "2.5, N")},
                 9,
                 "N must be a whole number of at least 1, not 2.5"},
        SlipCase{
            "CountZero", {replace_line(9, "0, N")}, 9, "N must be a whole number of at least 1"},
        SlipCase{
            "CountTooLarge", {replace_line(9, "4, N")}, 9, "N is 4, but the file holds 3 records"},
        SlipCase{"CountTooSmall",
                 {replace_line(9, "2, N")},
                 9,
                 "N is 2, but the file goes on after record 2, at line 21"},
        // Read as written, but shown as "Make attention".
        SlipCase{"EmptyLineAtTheEnd",
                 {insert_line(26, "")},
                 26,
                 "the file goes on after the last of the 3 records",
                 Severity::warning},
        SlipCase{"KindThree",
                 {replace_line(25, "3, kind")},
                 25,
                 "the kind of record 3 (M1) must be 0 (EXT), 1 (INT) or 2 (MAIN), not 3"},
        SlipCase{"KindNotWhole", {replace_line(20, "1.5, kind")}, 20, "not 1.5"},
        SlipCase{"PhiAboveOne",
                 {replace_line(14, "1.2, PHI")},
                 14,
                 "PHI of record 1 (A1) must lie between 0 and 1, not 1.2"},
        SlipCase{"PhiNegative", {replace_line(24, "-0.1, PHI")}, 24, "between 0 and 1, not -0.1"},
        SlipCase{"SurfaceZero",
                 {replace_line(17, "0, surface")},
                 17,
                 "the surface of record 2 (A2) must be positive, not 0"},
        SlipCase{"LengthNegative",
                 {replace_line(23, "-210, length")},
                 23,
                 "the length of record 3 (M1) must be positive"},
        SlipCase{"KsZero", {replace_line(3, "0, KS")}, 3, "KS must be positive, not 0"},
        SlipCase{"AInfinite", {replace_line(4, "1e39, a")}, 4, "a must be positive, not inf"},
        SlipCase{"V0Negative", {replace_line(7, "-40, v0")}, 7, "v0 must be positive, not -40"},
        SlipCase{
            "NAboveOne", {replace_line(5, "1.4, n")}, 5, "n must lie between 0 and 1, not 1.4"},
        SlipCase{
            "MinNegative", {replace_line(8, "-0.1, MIN")}, 8, "MIN must not be negative, not -0.1"},
        // Labels: read as written, but likely not what was meant.
        SlipCase{"LabelUsedTwice",
                 {replace_line(21, "A1, main")},
                 21,
                 "the label \"A1\" of record 3 is already the label of record 1 (line 11)",
                 Severity::warning},
        SlipCase{"LabelWithASlash",
                 {replace_line(16, "A/2, branch")},
                 16,
                 "the label \"A/2\" of record 2 holds \"/\", which the names of the report and of "
                 "the copy replace by \"_\"",
                 Severity::warning},
        SlipCase{"LabelWithATab",
                 {replace_line(16, "A\t2, branch")},
                 16,
                 "holds \"\\x09\"",
                 Severity::warning},
        SlipCase{"LabelEmpty",
                 {replace_line(11, ", head")},
                 11,
                 "the label of record 1 is empty",
                 Severity::warning},
        SlipCase{"LabelEndsWithABlank",
                 {replace_line(16, "A2 , branch")},
                 16,
                 "the label \"A2 \" of record 2 ends with a blank, which is part of the label",
                 Severity::warning},
        SlipCase{"QuotedLabelBeginsWithABlank",
                 {replace_line(21, "\" M1\", main")},
                 21,
                 "the label \" M1\" of record 3 begins with a blank",
                 Severity::warning},
        SlipCase{"LabelBlankAtBothEnds",
                 {replace_line(11, "\" A1 \", head")},
                 11,
                 "the label \" A1 \" of record 1 begins and ends with a blank",
                 Severity::warning},
        // The file ends early.
        SlipCase{"EndsInTheParameters",
                 {[](auto& lines) { lines.resize(5); }},
                 6,
                 "the file ends before the variability"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// Guards against false alarms: forms that are unusual but read in step must give no problem, not
// even a warning.
TEST(SystemCheck, FileInTheLayoutIsCleanWithOrWithoutItsLastLineEnd) {
    std::string text = crlf_text(SYSTEM);
    EXPECT_TRUE(check_system_text(text).problems.empty());
    // Drops the two characters CR LF after the last line, so the file ends right behind "2, kind".
    text.resize(text.size() - 2);
    EXPECT_TRUE(check_system_text(text).problems.empty());
    // Blanks before the comma of a value, LF line ends, "80 KS" with no
    // comma, a value in another notation: what a run reads in step.
    std::vector<std::string> lines = SYSTEM;
    lines[2] = "80 KS";
    // D marks a decimal exponent like E, so this is 5 * 10 = 50, the value tested at the end; the
    // blanks around the number must not matter.
    lines[3] = "  5D1 , a";
    // A hexadecimal zero with an empty description behind the comma. Zero is the lowest MIN that
    // passes, since only a negative one is refused.
    lines[7] = "&H0,";
    std::string lf_text;
    for (const std::string& line : lines) lf_text += line + "\n";
    const SystemCheck check = check_system_text(lf_text);
    // The message is streamed only when the expectation fails, and then there is at least one
    // problem, so the index is valid.
    EXPECT_TRUE(check.problems.empty()) << check.problems[0].message;
    EXPECT_EQ(50.0f, check.parameters.a);
}

// Several problems at once come in the order of the lines, and on one label
// line a label used twice is told before the characters it holds; labels
// used two and three times each name the first record that used them. Made
// on a system of many records, and with the records not kept, as before a
// run.
TEST(SystemCheck, ProblemsOfManyRecordsInTheOrderOfTheLines) {
    // Keeps the titles, the seven value lines and the heading; the records of SYSTEM are left out
    // and new ones are appended below.
    std::vector<std::string> lines(SYSTEM.begin(), SYSTEM.begin() + 10);
    const char* const labels[] = {"B", "C", "B/", "B/", "C", "D", "B/", "E", "C", "B"};
    for (const char* label : labels) {
        lines.push_back(std::string(label) + ", line");
        // The four values are valid, so that only the labels, and the one PHI changed below, can
        // give a problem.
        lines.insert(lines.end(), {"100, surface", "10, length", "0.5, PHI", "1, kind"});
    }
    lines[8] = std::to_string(std::size(labels)) + ", N";
    lines[10 + 5 * 5 + 3] = "1.5, PHI";  // record 6, D
    // With the records not kept, the check must still know the label and the line of the first
    // record that used a label, as the expected messages name both.
    const SystemCheck check = check_system_text(crlf_text(lines), KeptRecords::none);
    std::string told;
    for (const CheckProblem& problem : check.problems) {
        told += std::to_string(problem.line) + ": " + problem.message + "\n";
    }
    // The common tail of the three messages about B/; it ends in a line feed, so the next expected
    // line can follow directly.
    const std::string replaced =
        " holds \"/\", which the names of the report and of the copy "
        "replace by \"_\"\n";
    EXPECT_EQ(told,
              "21: the label \"B/\" of record 3" + replaced +
                  "26: the label \"B/\" of record 4 is already the label of record 3 (line 21)\n"
                  "26: the label \"B/\" of record 4" +
                  replaced +
                  "31: the label \"C\" of record 5 is already the label of record 2 (line 16)\n"
                  "39: PHI of record 6 (D) must lie between 0 and 1, not 1.5\n"
                  "41: the label \"B/\" of record 7 is already the label of record 3 (line 21)\n"
                  "41: the label \"B/\" of record 7" +
                  replaced +
                  "51: the label \"C\" of record 9 is already the label of record 2 (line 16)\n"
                  "56: the label \"B\" of record 10 is already the label of record 1 (line 11)\n");
    // Nothing may be kept although ten records were read.
    EXPECT_TRUE(check.records.empty());
}

// A change of the check that finds fault with the delivered example, or a change of the example
// that breaks the layout, shows up here.
TEST(SystemCheck, ShippedExampleIsClean) {
    // Stops the test with a plain reason when the file is not found, before its bytes are asked
    // for.
    ASSERT_TRUE(
        std::filesystem::exists(stormsewer::testing_support::shipped_path("input_system.dat")));
    const SystemCheck check =
        check_system_text(stormsewer::testing_support::shipped_bytes("input_system.dat"));
    // Every problem is reported with its line, so one run of the test shows them together.
    for (const CheckProblem& problem : check.problems)
        ADD_FAILURE() << problem.line << ": " << problem.message;
    // No problems alone would not show that the records were reached; the count ties the result to
    // the eight records of the example.
    EXPECT_EQ(8u, check.records.size());
    EXPECT_TRUE(
        check_duct_text(stormsewer::testing_support::shipped_bytes("circular_duct.dat")).empty());
}

// The check reads what a run reads: the same parameters and the same
// records, value for value, as the program's readers give, also on files
// whose fields are out of step (up to where the check stops).
TEST(SystemCheck, ReadsWhatTheProgramReads) {
    std::vector<std::string> slipped = SYSTEM;
    slipped[18] = "0,55, PHI";  // record 2 goes out of step
    std::vector<std::string> other = SYSTEM;
    // Values with letters behind the digits: the check tells them as problems, but must still
    // arrive at the same number as a run does.
    other[2] = "2.5m, KS";
    other[8] = "12abc, N";
    for (const std::vector<std::string>& lines : {SYSTEM, slipped, other}) {
        const std::string text = crlf_text(lines);
        const SystemCheck check = check_system_text(text);

        // Both sides get the same text. The two reads below share this channel, and the records
        // are read from where the parameters ended, so their order cannot be changed.
        InputChannel file = memory_input(text);
        InputSource source;
        TextChannel console = memory_channel(80);
        SystemParameters parameters;
        read_system_parameters(file, source, console, parameters);
        // Exact equality is meant, without a tolerance: the same characters must give the same
        // value on both sides.
        EXPECT_EQ(parameters.ks, check.parameters.ks);
        EXPECT_EQ(parameters.a, check.parameters.a);
        EXPECT_EQ(parameters.n, check.parameters.n);
        EXPECT_EQ(parameters.variability, check.parameters.variability);
        EXPECT_EQ(parameters.v0, check.parameters.v0);
        EXPECT_EQ(parameters.tolerance, check.parameters.tolerance);
        EXPECT_EQ(parameters.line_count, check.parameters.line_count);

        LineStorage storage;
        read_line_records(file, source, console, records_to_read(parameters.line_count), storage);
        // The program reads on where the check stops, so it may hold more records than the check
        // kept. The bound also makes sure that every record asked for in the loop exists in the
        // storage.
        ASSERT_LE(check.records.size(), storage.size());
        // The storage counts records from 1, the vector of the check from 0, hence k on one side
        // and k - 1 on the other.
        for (std::size_t k = 1; k <= check.records.size(); ++k) {
            const LineRecord& read = storage.record(k);
            const LineRecord& checked = check.records[k - 1].record;
            EXPECT_EQ(read.label, checked.label);
            EXPECT_EQ(read.surface_ha, checked.surface_ha);
            EXPECT_EQ(read.length_m, checked.length_m);
            EXPECT_EQ(read.phi, checked.phi);
            EXPECT_EQ(read.kind, checked.kind);
            // For record 3 this gives 11 + 5 * 2 = 21, the line of "M1, main" in SYSTEM.
            EXPECT_EQ(FIRST_RECORD_LINE + LINES_PER_RECORD * (k - 1),
                      check.records[k - 1].label_line);
        }
    }
}

// A duct table of rows of nine values, y/D rising from 0.01 to 1.
std::string duct_rows(int value_count) {
    std::string text;
    for (int at = 0; at < value_count; ++at) {
        // The row counts from 0 and the column from 1, as in the messages of the duct check: value
        // 98 (from 0) is row 10, column 9.
        const int row = at / 9;
        const int column = at % 9 + 1;
        // The fill is written as a whole number of hundredths, "1e-2" up to "100e-2" for 900
        // values, which avoids rounding and gives the cases a distinct text to search for in each
        // row.
        text += column == 1 ? std::to_string(row + 1) + "e-2" : "0.5";
        // A line holds one row, so row r stands on line r + 1. A count that is no multiple of 9
        // leaves the last line without a line end.
        text += column == 9 ? "\r\n" : " ";
    }
    return text;
}

// One changed table and the single problem it must give.
struct DuctCase {
    const char* name;
    // A string that owns its characters, since the tables are put together at run time.
    std::string text;
    std::size_t line;
    std::string message_part;
};

// A suite of its own, because its parameter type differs from that of the system slips.
class DuctSlips : public ::testing::TestWithParam<DuctCase> {};

TEST_P(DuctSlips, ToldAtTheirLine) {
    const std::vector<CheckProblem> problems = check_duct_text(GetParam().text);
    // The message is built only when the count is not 1. A list that is not empty then holds at
    // least two problems, so index 1 exists and shows the first one too many.
    ASSERT_EQ(1u, problems.size()) << (problems.empty() ? "" : problems[1].message);
    EXPECT_EQ(GetParam().line, problems[0].line) << problems[0].message;
    EXPECT_NE(std::string::npos, problems[0].message.find(GetParam().message_part))
        << problems[0].message;
}

// Replaces the first match only. The text must hold what is looked for: otherwise find gives npos
// and replace throws std::out_of_range. The cases begin their search text with a line end, because
// "1e-2" alone, for example, also occurs inside "11e-2".
std::string with_replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    DuctTable, DuctSlips,
    ::testing::Values(
        DuctCase{"ShortTable", duct_rows(899), 100,
                 "the table ends after 899 values, at row 99, column 9: a run needs 900"},
        DuctCase{"Empty", "", 1, "the table ends after 0 values"},
        DuctCase{"NotANumber", with_replaced(duct_rows(900), "\r\n41e-2 0.5", "\r\n41e-2 O.5"), 41,
                 "row 40, column 2 is expected here, but \"O.5\" is not a number: a run reads 0"},
        // An empty line reads as an empty field: every later value shifts
        // by one place, and the last value is not read.
        DuctCase{"EmptyLine", with_replaced(duct_rows(900), "\r\n51e-2", "\r\n\r\n51e-2"), 51,
                 "row 50, column 1 is expected here, but the field is empty: a run reads 0"},
        DuctCase{"FillDoesNotRise", with_replaced(duct_rows(900), "\r\n13e-2 ", "\r\n12e-2 "), 13,
                 "y/D of row 12 is 0.12: the fill column must rise, and row 11 holds 0.12"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// The values are counted, not the lines: how they are spread over the lines must make no
// difference.
TEST(DuctCheck, AnyArrangementOfTheValuesInOrderIsClean) {
    EXPECT_TRUE(check_duct_text(duct_rows(900)).empty());
    std::string one_a_line = duct_rows(900);
    for (char& character : one_a_line) {
        // Only the blanks become line feeds; the row ends stay CR LF, so the table also mixes both
        // kinds of line end.
        if (character == ' ') character = '\n';
    }
    EXPECT_TRUE(check_duct_text(one_a_line).empty());
    // What follows the 900th value is not told, unlike in a system file, where even an empty line
    // after the last record gives a warning.
    EXPECT_TRUE(check_duct_text(duct_rows(900) + "more, values\r\n").empty());
}

}  // namespace
}  // namespace stormsewer
