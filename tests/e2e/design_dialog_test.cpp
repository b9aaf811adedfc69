// The per-line dialog of the three design modes, end to end: answers piped
// in, facts checked on the console, the report and the copy.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using namespace e2e;

// The search then runs until its row limit, which the cases below show as 20 rows in the speed
// mode and 11 in the shear and slope modes. The run is still expected to exit with status 0.
SystemFile never_converging() {
    SystemFile system;
    system.tolerance = "-1";  // no difference is ever within it
    return system;
}

// One scripted run. The answers are the whole input, one line per prompt, and a bare newline
// answers a pause, so a prompt added to or removed from the dialog shifts the answers after it.
// The name also becomes the GoogleTest parameter name: it must be unique and made of letters,
// digits or underscores.
struct DialogCase {
    std::string name;
    SystemFile system;
    std::string answers;
    std::function<void(const ProgramRun&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DialogCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

std::string report_of(const ProgramRun& run) { return run.file("line_from_A1_to_A1.txt"); }

// Columns the checks rely on: 0 is D, 1 is y/D, 2 is v, 4 is i and 5 is TAU.
std::vector<std::string> line_block_rows(const ProgramRun& run) {
    return rows_of(report_of(run), LINE_BLOCK_ROW);
}

// At the accept question 1 keeps the diameter and 0 asks for another one. The speed mode iterates
// before it asks for D; the shear and slope modes need D first, so their answers come in a
// different order.
const std::vector<DialogCase> DIALOG_CASES = {
    {"SpeedConvergesAtOnce", SystemFile{},
     // pauses, menu 1, catchment pause, v, iteration pause, D, accept, end pause, last pause
     "\n\n1\n\n1\n\n1\n1\n\n\n",
     [](const ProgramRun& run) {
         EXPECT_EQ(rows_of(run.console, SPEED_CONSOLE_ROW).size(), 1u);
         EXPECT_EQ(rows_of(run.console, SPEED_CONSOLE_DIAMETER_ROW).size(), 1u);
         EXPECT_EQ(rows_of(report_of(run), SPEED_REPORT_ROW).size(), 1u);
         EXPECT_EQ(rows_of(report_of(run), SPEED_REPORT_DIAMETER_ROW).size(), 1u);
         const auto report = report_of(run);
         // The match includes the two spaces before the number and the CRLF ending, so a change of
         // either in the report fails here.
         EXPECT_NE(report.find("Line dimensioned by fixing the speed in  1 m/s\r\n"),
                   std::string::npos);
         // ASSERT leaves only this lambda, which must therefore return void. It has to come before
         // the index, because [0] on an empty vector is undefined.
         ASSERT_EQ(line_block_rows(run).size(), 1u);
         const auto block = fields_of(line_block_rows(run)[0]);
         EXPECT_EQ(block[0], "1.000");  // D as typed
         EXPECT_EQ(block[2], "1.000");  // v: the typed speed
         EXPECT_NE(run.console.find("For the line from A1 y/D="), std::string::npos);
     }},
    {"SpeedNeverConvergesStopsAfterTwentyRows", never_converging(),
     "\n\n1\n\n1\n" + std::string(20, '\n') + "1\n1\n\n\n",
     [](const ProgramRun& run) {
         // Each row takes one pause, so the 20 newlines are used up exactly and the next answer,
         // 1, is read as D.
         EXPECT_EQ(rows_of(run.console, SPEED_CONSOLE_ROW).size(), 20u);
         EXPECT_EQ(rows_of(report_of(run), SPEED_REPORT_ROW).size(), 20u);
         EXPECT_EQ(rows_of(run.console, SPEED_CONSOLE_DIAMETER_ROW).size(), 1u);
     }},
    {"SpeedRefusesAFillAboveNineTenths", SystemFile{},
     // D 0.3 fills the pipe (row 93, y/D 0.94): asked again, then D 1
     "\n\n1\n\n1\n\n0.3\n1\n1\n\n\n",
     [](const ProgramRun& run) {
         // The refused diameter gets its console row too, but no accept question: after 0.3 the
         // first 1 is the new D and the second accepts it. Only the accepted one reaches the line
         // block.
         const auto rows = rows_of(run.console, SPEED_CONSOLE_DIAMETER_ROW);
         ASSERT_EQ(rows.size(), 2u);
         EXPECT_EQ(fields_of(rows[0])[5], "0.30");
         EXPECT_EQ(fields_of(rows[0])[6], "0.94");
         EXPECT_EQ(fields_of(rows[1])[5], "1.00");
         ASSERT_EQ(line_block_rows(run).size(), 1u);
         EXPECT_EQ(fields_of(line_block_rows(run)[0])[0], "1.000");
     }},
    {"SpeedChangeOfDiameterKeepsTheIteration", SystemFile{}, "\n\n1\n\n1\n\n1\n0\n0.8\n1\n\n\n",
     [](const ProgramRun& run) {
         const auto rows = rows_of(run.console, SPEED_CONSOLE_DIAMETER_ROW);
         ASSERT_EQ(rows.size(), 2u);
         const auto first = fields_of(rows[0]);
         const auto second = fields_of(rows[1]);
         // Fields 0 to 4 carry the result of the iteration; only D (5) and y/D (6) may differ
         // between the two rows.
         for (int field = 0; field < 5; ++field) EXPECT_EQ(first[field], second[field]);
         EXPECT_EQ(second[5], "0.80");
         EXPECT_EQ(rows_of(run.console, SPEED_CONSOLE_ROW).size(), 1u);
         EXPECT_EQ(count_of(run.console, "For the line from A1"), 2u);
     }},
    {"ShearConvergesAtOnce", SystemFile{},
     // pauses, menu 2, catchment pause, TAU, D, section pause, accept, end pause, last pause
     "\n\n2\n\n2\n1\n\n1\n\n\n",
     [](const ProgramRun& run) {
         const auto rows = rows_of(run.console, SHEAR_ROW);
         ASSERT_EQ(rows.size(), 1u);
         EXPECT_EQ(fields_of(rows[0])[3], "1.000");  // D
         EXPECT_EQ(fields_of(rows[0])[4], "0.80");   // y/D before the search
         EXPECT_NE(
             report_of(run).find("Line dimensioned by fixing the shear stress in  2 N/m^2\r\n"),
             std::string::npos);
         ASSERT_EQ(line_block_rows(run).size(), 1u);
         EXPECT_EQ(fields_of(line_block_rows(run)[0])[5], "2.0");  // TAU as typed
     }},
    {"ModeTwoPointZeroIsModeTwo", SystemFile{}, "\n\n2.0\n\n2\n1\n\n1\n\n\n",
     [](const ProgramRun& run) { EXPECT_EQ(rows_of(run.console, SHEAR_ROW).size(), 1u); }},
    {"ShearNeverConvergesAsksAfterElevenRows", never_converging(),
     "\n\n2\n\n2\n1\n" + std::string(11, '\n') + "0.5\n1\n\n\n",
     [](const ProgramRun& run) {
         EXPECT_EQ(rows_of(run.console, SHEAR_ROW).size(), 11u);
         ASSERT_EQ(line_block_rows(run).size(), 1u);
         EXPECT_EQ(fields_of(line_block_rows(run)[0])[1], "0.50");  // the typed y/D
     }},
    {"ShearChangeOfDiameterKeepsTheCounter", never_converging(),
     // after the non-convergence question, a new D meets the limit at once
     "\n\n2\n\n2\n1\n" + std::string(11, '\n') + "0.5\n0\n0.9\n\n0.6\n1\n\n\n",
     [](const ProgramRun& run) {
         // Eleven rows for D 1, then 0.5 as y/D, 0 to reject, 0.9 as D and a single pause before
         // y/D is asked again: 11 + 1 = 12. A restarted counter would need more pauses than the
         // answers hold.
         const auto rows = rows_of(run.console, SHEAR_ROW);
         ASSERT_EQ(rows.size(), 12u);
         EXPECT_EQ(fields_of(rows[11])[3], "0.900");
         EXPECT_EQ(fields_of(rows[11])[4], "0.80");  // y/D back to 0.8 with a new D
         for (int field = 0; field < 3; ++field) {
             EXPECT_EQ(fields_of(rows[10])[field], fields_of(rows[11])[field]);
         }
     }},
    {"FillTooHighAnsweredOneAsksANewDiameter", SystemFile{}, "\n\n2\n\n2\n0.2\n1\n1\n\n1\n\n\n",
     [](const ProgramRun& run) {
         // No pause follows the row of D 0.2: the first 1 picks a new diameter, the second is that
         // diameter, and the pause comes after its row.
         const auto rows = rows_of(run.console, SHEAR_ROW);
         ASSERT_EQ(rows.size(), 2u);
         for (int field = 0; field < 3; ++field) {
             EXPECT_EQ(fields_of(rows[0])[field], fields_of(rows[1])[field]);
         }
         EXPECT_EQ(fields_of(rows[0])[3], "0.200");
         EXPECT_EQ(fields_of(rows[1])[3], "1.000");
     }},
    {"FillTooHighAnsweredZeroTakesATypedFill", SystemFile{}, "\n\n2\n\n2\n0.2\n0\n0.5\n\n1\n\n\n",
     [](const ProgramRun& run) {
         // Here 0 keeps D 0.2 and 0.5 is taken as y/D without another search, hence a single row.
         EXPECT_EQ(rows_of(run.console, SHEAR_ROW).size(), 1u);
         ASSERT_EQ(line_block_rows(run).size(), 1u);
         const auto block = fields_of(line_block_rows(run)[0]);
         EXPECT_EQ(block[0], "0.200");
         EXPECT_EQ(block[1], "0.50");
     }},
    {"SlopeConvergesAtOnce", SystemFile{}, "\n\n3\n\n0.01\n1\n\n1\n\n\n",
     [](const ProgramRun& run) {
         const auto rows = rows_of(run.console, SLOPE_ROW);
         ASSERT_EQ(rows.size(), 1u);
         EXPECT_EQ(fields_of(rows[0])[6], "0.80");
         EXPECT_EQ(fields_of(rows[0])[7], "1000.000");  // V_OP of the first iteration
         EXPECT_NE(
             report_of(run).find("Line dimensioned by fixing the slope of the line in  0.01\r\n"),
             std::string::npos);
         ASSERT_EQ(line_block_rows(run).size(), 1u);
         EXPECT_EQ(fields_of(line_block_rows(run)[0])[4], "0.010000");  // i as typed
     }},
    {"SlopeChangeOfDiameterRestartsTheCounterAndKeepsTheFill", never_converging(),
     "\n\n3\n\n0.01\n1\n" + std::string(11, '\n') + "0.5\n0\n0.9\n" + std::string(11, '\n') +
         "0.6\n1\n\n\n",
     [](const ProgramRun& run) {
         // 11 rows for each diameter, unlike the shear mode, where the second diameter gets only
         // one.
         const auto rows = rows_of(run.console, SLOPE_ROW);
         ASSERT_EQ(rows.size(), 22u);
         EXPECT_EQ(fields_of(rows[11])[3], "0.900");
         EXPECT_EQ(fields_of(rows[11])[6], "0.50");  // the typed y/D, not 0.80
         // Field 7 is V_OP, so the search for the new diameter starts from the value in the last
         // row of the previous one.
         for (int field : {0, 1, 2, 7}) {
             EXPECT_EQ(fields_of(rows[10])[field], fields_of(rows[11])[field]);
         }
     }},
};

class DesignDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DesignDialog, RunsAsTheDialogSays) {
    const DialogCase& c = GetParam();
    const auto run = run_program(c.name,
                                 {{"input_system.dat", c.system.text()},
                                  {"circular_duct.dat", shipped("circular_duct.dat")}},
                                 c.answers);
    // Stops before the checks, which would otherwise read the output of a failed run.
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    // Nothing but the problems of the system file (a negative MIN that
    // keeps the iteration from settling, say).
    std::istringstream errors(run.errors);
    for (std::string line; std::getline(errors, line);) {
        EXPECT_TRUE(line.starts_with("stormsewer: error: input_system.dat:") ||
                    line.starts_with("stormsewer: warning: input_system.dat:"))
            << run.errors;
    }
    c.check(run);
}

// The generator puts the case name in the test name in place of an index, so one scenario can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Scenarios, DesignDialog, ::testing::ValuesIn(DIALOG_CASES),
                         [](const auto& test_info) { return test_info.param.name; });

}  // namespace
