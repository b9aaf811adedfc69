// The run from the banner to the first line's catchment block, on a small
// system, with answers piped in: every byte of the console and of the head of
// the report.
#include <gtest/gtest.h>

#include <string>

#include "program_run.h"
#include "support/banner_lines.h"

namespace {

using e2e::crlf_lines;

// A line laid out by the positions (counted from 1) at which its items start,
// the way print zones place them.
std::string laid_out(std::initializer_list<std::pair<int, std::string>> items) {
    // Each item is placed by padding the line with blanks to one short of its position. For {1,
    // "Label"}, {15, "Surface"} the five characters of "Label" grow to 14, so "Surface" starts at
    // 15. Items must come in rising position order.
    std::string line;
    for (const auto& [position, text] : items) {
        // Padding happens only when the line is too short. Without the test, resize would cut off
        // text that already runs past the position; as it stands, such an item simply follows the
        // text before it.
        if (static_cast<int>(line.size()) < position - 1) line.resize(position - 1, ' ');
        line += text;
    }
    return line;
}

// The values come in the same order as in SystemFile::text(), each before a comma with a remark
// after it. The surface is in m^2: 10000 shows as 10000 in the console summary and as 1 ha in the
// report. With a single line, A1 is both the first and the last label in the output file names.
const std::string ONE_LINE_SYSTEM =
    "Example system\r\n"
    "second title\r\n"
    "80, KS roughness\r\n"
    "40, a of the IFD curve\r\n"
    "0.5, n of the IFD curve\r\n"
    "0, variability\r\n"
    "40, v0\r\n"
    "0.1, tolerance\r\n"
    "1, number of lines\r\n"
    "Lines\r\n"
    "A1, first line\r\n"
    "10000, surface\r\n"
    "100, length\r\n"
    "0.5, phi\r\n"
    "0, kind\r\n";

// Both expected texts open with this block, built once by a lambda called on the spot. The CR LF
// is added to each line here, so the entries of BANNER_LINES are taken without line ends.
const std::string BANNER_HEAD = [] {
    std::string text;
    for (const std::string& line : stormsewer::testing_support::BANNER_LINES) text += line + "\r\n";
    return text;
}();

const std::string DATA_BLOCK = crlf_lines({
    "DATA FOR THE SYSTEM",
    "KS= 80 m^(1/3)/s",
    "a [mm hour^-n]= 40",
    "n [-]= 0.5",
    "Variability of precipitation runoff coefficient [0/1]= 0",
    "First value of v0 [m^3/ha]= 40",
    "Tolerance value [-]= 0.1",
    "Numbers of lines to design [-]= 1",
});

// Items start every 14 positions: 1, 15, 29, 43, 57. The PHI heading is one item holding
// EXT/INT/MAIN too, so that second title is placed by the blanks inside the string and not by
// position 57.
const std::string LINES_SUMMARY = crlf_lines({
    "SUMMARY OF LINES INSERTED",
    laid_out({{1, "Label"}, {15, "Surface"}, {29, "Length"}, {43, "PHI         EXT/INT/MAIN"}}),
    laid_out({{1, "    -"}, {15, "   m^2"}, {29, "    m"}, {43, " -"}, {57, " 0/1/2"}}),
    laid_out({{1, "    A1"}, {15, "  10000"}, {29, "   100"}, {43, " 0.5"}, {57, "   0 "}}),
    " ",
    " ",
    "Number of lines compatible with the input file",
});

// The answer "1" picks the speed here. Typed answers do not show in the console text, since they
// are piped in, so the menu is followed directly by the line's own block.
const std::string MENU = crlf_lines({
    "Check the reference variable for the calculus:",
    " ",
    "   -1- v speed in m/s",
    "   -2- TAU shear stress in N/m^2",
    "   -3- i slope of the line",
    " ",
});

// Kc of the line from its formula: PHI 0.5, a 40, n' 0.5, eps 1.3925000429153442.
const std::string CATCHMENT_CONSOLE = crlf_lines({
    laid_out({{1, "  L"}, {15, "S aff."}, {29, "S tot."}, {43, "PHI tot."}, {57, "     Kc"}}),
    laid_out({{1, "  m"}, {15, "  ha"}, {29, "  ha"}, {43, "   -"}, {57, "    -"}}),
    laid_out({{1, " 100"}, {15, " 1"}, {29, " 1"}, {43, "  0.5"}, {57, "    4525.055"}}),
});

TEST(RunSequence, ConsoleFromBannerToTheFirstCatchmentBlock) {
    // Answers: first pause, second pause, the menu, the catchment pause, then
    // the input ends at the speed question.
    const auto run = e2e::run_program("run_sequence_console",
                                      {{"input_system.dat", ONE_LINE_SYSTEM},
                                       {"circular_duct.dat", e2e::shipped("circular_duct.dat")}},
                                      "\n\n1\n\n");
    // The pieces must stay in the order the program writes them. Three blank lines follow the
    // banner here but two in the report, so the two expected texts cannot share that part.
    const std::string expected = BANNER_HEAD + crlf_lines({" ", " ", " "}) + DATA_BLOCK +
                                 crlf_lines({" 0.5"}) + LINES_SUMMARY + MENU +
                                 crlf_lines({"_______________", "  Line from A1"}) +
                                 CATCHMENT_CONSOLE;
    // The whole console is compared, so the text must end with the Kc row: anything written after
    // it, even for the speed question, fails the test.
    EXPECT_EQ(run.console, expected);
    // The speed question found the input ended: the run stops, keeping the report.
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.errors.find("input ended"), std::string::npos) << run.errors;
    EXPECT_TRUE(run.has_file("line_from_A1_to_A1.txt"));
    // The copy of the input belongs to the end of a run, so one stopped at a question must not
    // leave it behind.
    EXPECT_FALSE(run.has_file("input_system_from_A1_to_A1.dat"));
}

// The same input and answers as the console test, so this run also stops at the speed question and
// its report is compared in the state it was left in.
TEST(RunSequence, ReportHeadAndFirstCatchmentBlock) {
    const auto run = e2e::run_program("run_sequence_report",
                                      {{"input_system.dat", ONE_LINE_SYSTEM},
                                       {"circular_duct.dat", e2e::shipped("circular_duct.dat")}},
                                      "\n\n1\n\n");
    const std::string underscores(75, '_');
    // Unlike the console, the report gives the surface in ha and prints the catchment row through
    // a mask with fixed decimals. Each value is right-aligned in its field: "1.000" takes 5 of the
    // 16 places of "############.###", leaving 11 blanks. Kc, 4525.055 on the console, has no
    // decimals here and becomes 4525.
    const std::string expected =
        BANNER_HEAD + crlf_lines({" ", " "}) +
        crlf_lines({
            underscores,
            "                  The system is defined by input_system.dat",
            " ",
            laid_out({{1, "First value of v0"}, {43, " v0  =  40 m^3/ha"}}),
            laid_out({{1, "Coefficients of IFD curve"}, {43, " a   =  40 mm hour^-n"}}),
            laid_out({{43, " n   =  0.5"}}),
            laid_out({{43, " n'  =  0.5"}}),
            laid_out(
                {{1, "Gauckler-Strickler roughness coefficient"}, {43, " KS  =  80 m^(1/3)/s"}}),
            laid_out({{1, "Numbers of lines to design"}, {43, " N   =  1"}}),
            laid_out({{1, "Tolerance value"}, {43, " MIN =  0.1"}}),
            underscores,
            "                         SUMMARY OF LINES INSERTED",
            laid_out(
                {{1, "Label"}, {15, "Surface"}, {29, "Length"}, {43, "PHI         EXT/INT/MAIN"}}),
            laid_out({{1, "    -"}, {15, "   ha"}, {29, "    m"}, {43, " -"}, {57, " 0/1/2"}}),
            laid_out({{1, "    A1"}, {15, "  1"}, {29, "   100"}, {43, " 0.5"}, {57, "   0 "}}),
            " ",
            "_______________",
            "  Line from A1",
            laid_out(
                {{1, "  L"}, {15, "S aff."}, {29, "S tot."}, {43, "PHI tot."}, {57, "    Kc"}}),
            laid_out({{1, "  m"}, {15, "  ha"}, {29, "  ha"}, {43, "   -"}, {57, "     -"}}),
            // "### ############.### #########.### #########.### ##############"
            "100 " + std::string(11, ' ') + "1.000 " + std::string(8, ' ') + "1.000 " +
                std::string(8, ' ') + "0.500 " + std::string(10, ' ') + "4525",
        });
    EXPECT_EQ(run.file("line_from_A1_to_A1.txt"), expected);
}

}  // namespace
