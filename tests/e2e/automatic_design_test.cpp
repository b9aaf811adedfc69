// The automatic design end to end: the program answers its own dialog, and
// the answers it leaves behind replay the same design through the plain
// program; the catalogue, the upstream diameters and the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <string>
#include <vector>

#include "program_version.h"
#include "scenario_support.h"

namespace {

using namespace e2e;

// Runs the whole program on prepared input files, piped answers and arguments, then checks its
// exit status, its two output streams and the files it leaves. Automatic designs are fed back
// through the plain dialog and must come out the same, and runs that break a design limit are
// compared with runs under looser limits. The remaining cases stop early, at the command line, at
// the answers file, at the catalogue or at a piped answer, and check what is left at that point.
// Most cases start from the two input files held here, which stay constant so that no test can
// alter another's input.
const std::map<std::string, std::string> SHIPPED = {
    {"input_system.dat", shipped("input_system.dat")},
    {"circular_duct.dat", shipped("circular_duct.dat")},
};

// The output names carry the first and the last label of the system, A1 and M2 in the shipped
// example. A system of the single line A1 gives names ending in A1_to_A1, as the refused answers
// below show.
constexpr const char* ANSWERS = "answers_from_A1_to_M2.txt";
constexpr const char* REPORT = "line_from_A1_to_M2.txt";
constexpr const char* COPY = "input_system_from_A1_to_M2.dat";
constexpr const char* SUMMARY_ROW =
    "#######.## ########.## ##.### ####.## ###.### ###.## ##.##### ##.###";

// Both figures are parsed from the printed table, so they carry its rounding and not the full
// precision of the design.
struct SummaryRow {
    std::string label;
    float diameter = 0;
    float fill_ratio = 0;
};

// Standard error with LF line ends (the Windows program writes CR LF).
std::string errors_of(const ProgramRun& run) {
    std::string errors = run.errors;
    std::erase(errors, '\r');
    return errors;
}

// from_chars ignores the locale, so the decimal point is read the same on every machine. Text that
// does not start with a number leaves the value at 0.
float number(const std::string& text) {
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The rows of the final summary on the console, labels of the shipped
// example, D and y/D as shown.
std::vector<SummaryRow> summary_rows(const std::string& console) {
    std::vector<SummaryRow> rows;
    const auto lines = split_lines(console);
    // The heading must match as a whole line, leading blanks included. When it is missing the loop
    // below does not run and the result is empty, which the callers catch by checking the number
    // of rows.
    const auto start =
        std::find(lines.begin(), lines.end(), "                              SUMMARY");
    for (auto line = start; line != lines.end(); ++line) {
        // A row has exactly four blanks and then its label, so the fifth character must be a
        // letter or a digit. The heading itself has thirty blanks and is dropped by this test.
        if (line->rfind("    ", 0) != 0 || line->size() < 6 || !std::isalnum((*line)[4])) continue;
        // Labels are taken as two characters, as in A1 or M2. The rest of the line is split into
        // fields, so a longer label would spill into the first of them and break the reading of
        // the row.
        const std::string label = line->substr(4, 2);
        const auto fields = fields_of(line->substr(6));
        // Text lines that happen to start like a row are dropped for having fewer than eight
        // fields. D is the third field and y/D the fourth.
        if (fields.size() < 8) continue;
        rows.push_back({label, number(fields[2]), number(fields[3])});
    }
    return rows;
}

struct ModeCase {
    const char* name;
    std::vector<std::string> arguments;
};

// The last catalogue is out of order and holds 0.8 twice, so the design has to cope with both. It
// is also the one case with more than two arguments, which is how the test below knows to expect
// the limit 0.7 instead of 0.85: another option added to any other case would need that choice
// changed as well.
const std::vector<ModeCase> MODES = {
    {"Speed", {"--speed", "1"}},
    {"ShearStress", {"--shear", "2.5"}},
    {"Slope", {"--slope", "0.004"}},
    {"SlopeWithAFillLimitAndACatalogue",
     {"--slope", "0.004", "--fill", "0.7", "--diameters", "1.5,0.5,0.6,0.8,1,1.2,0.8,2"}},
};

// Carries the mode and no state of its own. The plain tests further down share the suite name
// without deriving from this class; GoogleTest keeps them apart because the parameterized suite is
// registered as Modes/AutomaticDesign.
class AutomaticDesign : public ::testing::TestWithParam<ModeCase> {};

// The first run gets arguments and no input, the second gets the first one's answers file as its
// input and no arguments. Comparing the two runs with each other, rather than with stored results,
// keeps the test valid when the design figures change.
TEST_P(AutomaticDesign, DesignsEveryLineAndItsAnswersReplayTheDesign) {
    const ModeCase& c = GetParam();
    const auto automatic =
        run_program(std::string("automatic_") + c.name, SHIPPED, "", c.arguments);
    // The later checks read files and rows of this run, so a failed run ends the test here with
    // the program's own message.
    ASSERT_EQ(automatic.exit_status, 0) << automatic.errors;
    EXPECT_TRUE(automatic.errors.empty()) << automatic.errors;
    ASSERT_TRUE(automatic.has_file(ANSWERS));
    EXPECT_EQ(automatic.file(COPY), shipped("input_system.dat"));

    // One answer a line, LF only; numbers read back as themselves.
    const std::string answers = automatic.file(ANSWERS);
    EXPECT_EQ(answers.find('\r'), std::string::npos);
    EXPECT_TRUE(answers.ends_with("\n"));

    // The second run has no fixed value on its command line, so the mode, the values and the
    // diameters can reach it only through the answers.
    const auto replay = run_program(std::string("replay_") + c.name, SHIPPED, answers);
    EXPECT_EQ(replay.exit_status, automatic.exit_status);
    EXPECT_EQ(replay.console, automatic.console);
    EXPECT_EQ(replay.errors, automatic.errors);
    EXPECT_EQ(replay.file(REPORT), automatic.file(REPORT));
    EXPECT_EQ(replay.file(COPY), automatic.file(COPY));
    EXPECT_FALSE(replay.has_file(ANSWERS));

    // Every line within the filling limit, and never smaller than upstream:
    // an INT line than its branch, a MAIN line than every line before it.
    const float max_fill = c.arguments.size() > 2 ? 0.7f : 0.85f;
    const auto rows = summary_rows(automatic.console);
    // Eight lines are A1 to A3, B1 to B3, M1 and M2. Without this check an empty summary would
    // pass, since the loop would have nothing to compare.
    ASSERT_EQ(rows.size(), 8u);
    // The largest diameters met so far, in the current branch and in the whole system. They stand
    // for the upstream lines only because the summary lists the lines from upstream to downstream.
    float branch_largest = 0, all_largest = 0;
    for (const SummaryRow& row : rows) {
        // The margin of 0.005 allows for the rounding of the printed figure: under a limit of 0.7
        // a printed 0.70 passes and 0.71 fails.
        EXPECT_LE(row.fill_ratio, max_fill + 0.005f) << row.label;
        if (row.label[0] == 'M') {
            EXPECT_GE(row.diameter, all_largest) << row.label;
        } else if (row.label[1] != '1') {
            EXPECT_GE(row.diameter, branch_largest) << row.label;
        }
        // A label ending in 1 starts a new branch, so the branch value restarts there while the
        // overall one goes on. If A3 took 0.8 and B1 took 0.5, B2 would need at least 0.5, but M1
        // at least 0.8. This has to follow the comparisons, or each line would be measured against
        // itself.
        branch_largest =
            row.label[1] == '1' ? row.diameter : std::max(branch_largest, row.diameter);
        all_largest = std::max(all_largest, row.diameter);
    }
}

// The case name becomes the last part of the test's name, so it must be unique in its table and
// hold letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Modes, AutomaticDesign, ::testing::ValuesIn(MODES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(AutomaticDesign, CatalogueTooSmallStopsNamingTheLineAndTheLargestDiameter) {
    const auto run = run_program("automatic_catalogue_too_small", SHIPPED, "",
                                 {"--speed", "1", "--diameters", "0.2,0.3"});
    // Status 1 is a run that started and had to stop; a command line that is refused gives 2.
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(errors_of(run),
              "stormsewer: no diameter of the catalogue gives line A1 a y/D of at most 0.85 "
              "(the largest tried is 0.3 m)\n");
    // The report is kept up to the line that failed, while the copy of the system is absent
    // because the design did not finish.
    EXPECT_TRUE(run.has_file(REPORT));
    EXPECT_NE(run.file(REPORT).find("  Line from A1"), std::string::npos);
    EXPECT_FALSE(run.has_file(COPY));
}

// Its answers are all an automatic design leaves besides the results: a
// file that cannot be written stops the run before the menu, not after the
// whole design.
TEST(AutomaticDesign, AnswersFileThatCannotBeWrittenStopsBeforeTheMenu) {
    std::map<std::string, std::string> files = SHIPPED;
    // This entry occupies the name before the program starts, so the program cannot put its own
    // answers file there.
    files["answers_from_A1_to_M2.txt"] = FOLDER;
    const auto run = run_program("automatic_answers_unwritable", files, "", {"--speed", "1"});
    EXPECT_EQ(run.exit_status, 1);
    // Only the start of the message is compared; the reason after the colon is left open.
    EXPECT_EQ(errors_of(run).rfind("stormsewer: cannot write to answers_from_A1_to_M2.txt: ", 0),
              0u)
        << run.errors;
    // The menu's text is missing from the console, which shows that the stop came before any
    // question was asked.
    EXPECT_EQ(run.console.find("Check the reference variable"), std::string::npos);
    EXPECT_FALSE(run.has_file("input_system_from_A1_to_M2.dat"));
    EXPECT_EQ(run.file("input_system.dat"), shipped("input_system.dat"));
}

TEST(AutomaticDesign, DiameterAcceptedUpstreamLargerThanTheCatalogueStops) {
    // A1 needs more than 0.4 m at 0.5 m/s; the MAIN line after it may not be
    // smaller, and the catalogue stops short of it.
    SystemFile system;
    // A1's second field is 300 times that of M1, so the upstream line is the one that needs the
    // large pipe.
    system.lines = {{"A1", "30000", "100", "0.9", "0"}, {"M1", "100", "100", "0.5", "2"}};
    const auto run = run_program(
        "automatic_upstream_too_large",
        {{"input_system.dat", system.text()}, {"circular_duct.dat", shipped("circular_duct.dat")}},
        "", {"--speed", "0.5", "--diameters", "0.3,0.4,0.5,0.6,0.7,0.8,0.9,1,1.2,1.5,2,3"});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const auto rows = summary_rows(run.console);
    ASSERT_EQ(rows.size(), 2u);
    // The MAIN line alone would take 0.3 m; it takes A1's diameter.
    EXPECT_GT(rows[0].diameter, 0.3f);
    // Both figures come from the same printed format, so exact equality is sound. The check above
    // matters to it: had A1 also taken 0.3, the smallest of the catalogue, equal diameters would
    // prove nothing.
    EXPECT_EQ(rows[1].diameter, rows[0].diameter);
}

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    // Null leaves the wording open, and the test then asks only for the program's name in front.
    const char* message;  // the first line on standard error
};

// Several cases sit right at a limit. Equal values of --v-min and --v-max are refused because the
// first must be strictly below the second, and --v-min 6 fails without any --v-max because the
// default is 5. A storm of 100 minutes in steps of 15 leaves 10 minutes over, and 14405 is just
// past 14400. Refused values are quoted as typed, so a decimal comma or a double sign appears
// unchanged in the message.
const std::vector<UsageCase> USAGE_CASES = {
    {"UnknownOption", {"--sped"}, "stormsewer: The following argument was not expected: --sped"},
    {"StrayArgument",
     {"input_system.dat"},
     "stormsewer: The following argument was not expected: input_system.dat"},
    {"MissingValue", {"--speed"}, "stormsewer: --speed: 1 required V missing"},
    {"ZeroValue",
     {"--speed", "0"},
     "stormsewer: the value of --speed must be a positive number, not '0'"},
    {"NegativeValue",
     {"--shear", "-2"},
     "stormsewer: the value of --shear must be a positive number, not '-2'"},
    {"NotANumber",
     {"--slope", "0,004"},
     "stormsewer: the value of --slope must be a positive number, not '0,004'"},
    {"SignTwice",
     {"--speed", "+-1"},
     "stormsewer: the value of --speed must be a positive number, not '+-1'"},
    {"SignAlone",
     {"--shear", "+"},
     "stormsewer: the value of --shear must be a positive number, not '+'"},
    {"InfiniteValue",
     {"--slope", "inf"},
     "stormsewer: the value of --slope must be a positive number, not 'inf'"},
    {"TwoFixedValues",
     {"--speed", "1", "--slope", "0.01"},
     "stormsewer: only one of --speed, --shear and --slope may be given"},
    {"SameOptionTwice", {"--speed", "1", "--speed", "2"}, nullptr},
    {"FillWithoutFixedValue",
     {"--fill", "0.8"},
     "stormsewer: --fill needs a fixed value: --speed, --shear or --slope"},
    {"DiametersWithoutFixedValue",
     {"--diameters", "0.5"},
     "stormsewer: --diameters needs a fixed value: --speed, --shear or --slope"},
    {"FillAboveOne",
     {"--speed", "1", "--fill", "1.2"},
     "stormsewer: the value of --fill must not be above 1, not '1.2'"},
    {"FillZero",
     {"--speed", "1", "--fill", "0"},
     "stormsewer: the value of --fill must be a positive number, not '0'"},
    {"DiameterNotPositive",
     {"--speed", "1", "--diameters", "0.5,-1"},
     "stormsewer: every diameter of --diameters must be a positive number, not '-1'"},
    {"DiameterListEmptyItem",
     {"--speed", "1", "--diameters", "0.5,,1"},
     "stormsewer: every diameter of --diameters must be a positive number, not ''"},
    {"ResumeWithFixedValue",
     {"--speed", "1", "--resume", "input_system.dat"},
     "stormsewer: --resume cannot be used with --speed, --shear or --slope"},
    {"TerrainWithoutLevels",
     {"--slope", "terrain"},
     "stormsewer: --slope terrain needs --levels FILE"},
    {"TerrainForSpeed",
     {"--speed", "terrain", "--levels", "ground_levels.csv"},
     "stormsewer: the value of --speed must be a positive number, not 'terrain'"},
    {"MinSlopeWithoutTerrain",
     {"--slope", "0.01", "--min-slope", "0.002", "--levels", "ground_levels.csv"},
     "stormsewer: --min-slope goes only with --slope terrain"},
    {"MinSlopeZero",
     {"--slope", "terrain", "--min-slope", "0", "--levels", "ground_levels.csv"},
     "stormsewer: the value of --min-slope must be a positive number, not '0'"},
    {"CoverWithoutLevels", {"--cover", "1.2"}, "stormsewer: --cover needs --levels FILE or --swmm"},
    {"StormWithoutSwmm",
     {"--storm-minutes", "60"},
     "stormsewer: --storm-minutes needs --swmm"},
    {"StormStepWithoutSwmm", {"--storm-step", "10"}, "stormsewer: --storm-step needs --swmm"},
    {"StormNotWholeMinutes",
     {"--swmm", "--storm-step", "2.5"},
     "stormsewer: the value of --storm-step must be a whole number of minutes, not '2.5'"},
    {"StormStepZero",
     {"--swmm", "--storm-step", "0"},
     "stormsewer: the value of --storm-step must be a positive number, not '0'"},
    {"StormTooLong",
     {"--swmm", "--storm-minutes", "14405"},
     "stormsewer: the value of --storm-minutes must not be above 14400 (ten days), not '14405'"},
    {"StormNotWholeSteps",
     {"--swmm", "--storm-minutes", "100", "--storm-step", "15"},
     "stormsewer: the storm of 100 minutes is not a whole number of steps of 15 minutes"},
    {"CoverNotPositive",
     {"--levels", "ground_levels.csv", "--cover", "-1"},
     "stormsewer: the value of --cover must be a positive number, not '-1'"},
    {"LevelsWithoutFile", {"--levels"}, nullptr},
    {"CoverBeforeCheck",
     {"--cover", "1", "check"},
     "stormsewer: --cover does not go with the check command"},
    {"VMinNotPositive",
     {"--v-min", "0"},
     "stormsewer: the value of --v-min must be a positive number, not '0'"},
    {"VMinNotBelowVMax",
     {"--v-min", "2", "--v-max", "2"},
     "stormsewer: --v-min (2 m/s) must be below --v-max (2 m/s)"},
    {"VMinAboveTheDefaultVMax",
     {"--speed", "1", "--v-min", "6"},
     "stormsewer: --v-min (6 m/s) must be below --v-max (5 m/s)"},
    {"TauMinWithADecimalComma",
     {"--tau-min", "1,5"},
     "stormsewer: the value of --tau-min must be a positive number, not '1,5'"},
    {"MaxDepthWithoutLevels", {"--max-depth", "4"}, "stormsewer: --max-depth needs --levels FILE"},
    {"VMaxWithJoin",
     {"--v-max", "4", "join", "-o", "out.dat", "input_system.dat"},
     "stormsewer: --v-max does not go with the join command"},
};

// Two runs as a new user tries them: a slope so small that every line is
// slow and clears no solids, a speed that scours. Warned of after the design,
// on standard error only; the console and the files are those of a run whose
// limits hold.
struct LimitsRun {
    const char* name;
    std::vector<std::string> arguments;
    // Appended to the arguments for a second run, so that both runs make the same design and
    // differ only in their limits.
    std::vector<std::string> loose;  // limits that every line meets
    std::vector<std::string> told;   // the warnings' first words, line by line
};

// GoogleTest finds this function through the type's namespace when it prints a parameter. Without
// it the raw bytes of the struct would be shown, pointers included, and these differ from run to
// run.
void PrintTo(const LimitsRun& c, std::ostream* out) { *out << c.name; }

const std::vector<LimitsRun> LIMITS_RUNS = {
    {"SlopeTooSmall",
     {"--slope", "0.00001"},
     {"--v-min", "0.1", "--tau-min", "0.01"},
     [] {
         // Two warnings for each of the eight lines, speed before shear stress, make sixteen in
         // the order of the design. The texts stop inside the number, so "0.1" matches any speed
         // from 0.1 up to just under 0.2.
         std::vector<std::string> told;
         for (const char* label : {"A1", "A2", "A3", "B1", "B2", "B3", "M1", "M2"}) {
             told.push_back(std::string("line ") + label + ": the speed 0.1");
             told.push_back(std::string("line ") + label + ": the shear stress 0.0");
         }
         return told;
     }()},
    {"SpeedTooHigh",
     {"--speed", "10"},
     {"--v-max", "11"},
     [] {
         // The speed is the fixed value, so the same figure stands in the warning of each line.
         // Eight warnings are expected and none about shear stress.
         std::vector<std::string> told;
         for (const char* label : {"A1", "A2", "A3", "B1", "B2", "B3", "M1", "M2"}) {
             told.push_back(std::string("line ") + label +
                            ": the speed 10.000 m/s is above 5 m/s (--v-max)");
         }
         return told;
     }()},
};

class DesignLimitsRun : public ::testing::TestWithParam<LimitsRun> {};

// The run with loose limits gives the reference: it must be silent on standard error, and
// everything but the warnings must equal it.
TEST_P(DesignLimitsRun, WarnsAfterTheDesignAndChangesNothingElse) {
    const LimitsRun& c = GetParam();
    const auto run = run_program(std::string("limits_") + c.name, SHIPPED, "", c.arguments);
    std::vector<std::string> loose_arguments = c.arguments;
    loose_arguments.insert(loose_arguments.end(), c.loose.begin(), c.loose.end());
    const auto loose =
        run_program(std::string("limits_loose_") + c.name, SHIPPED, "", loose_arguments);
    ASSERT_EQ(0, run.exit_status) << run.errors;
    ASSERT_EQ(0, loose.exit_status) << loose.errors;
    EXPECT_EQ("", loose.errors);
    EXPECT_EQ(loose.console, run.console);
    // The answers file is among those compared, so the limits given on the command line must leave
    // no trace in it.
    EXPECT_EQ(loose.files(), run.files());

    const std::string errors = errors_of(run);
    std::vector<std::string> told;
    // Cuts the text at each LF. A last warning without its line end would not be counted, and the
    // comparison of sizes below would then fail.
    for (std::size_t start = 0, end; (end = errors.find('\n', start)) != std::string::npos;
         start = end + 1) {
        told.push_back(errors.substr(start, end - start));
    }
    // Stops on a missing or an extra warning, and keeps the loop from indexing past the shorter
    // list.
    ASSERT_EQ(c.told.size(), told.size()) << errors;
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(0u, told[i].rfind("stormsewer: warning: " + c.told[i], 0)) << told[i];
    }

    // With both streams in one file, the warnings follow the whole console.
    const auto shared = run_program(std::string("limits_shared_") + c.name, SHIPPED, "",
                                    c.arguments, Streams::shared);
    // The streams are joined as the program wrote them, line ends included. Console text still
    // held in a buffer when the warnings go out would land after them and fail this comparison.
    EXPECT_EQ(run.console + run.errors, shared.console);
}

INSTANTIATE_TEST_SUITE_P(Runs, DesignLimitsRun, ::testing::ValuesIn(LIMITS_RUNS),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

class CommandLineError : public ::testing::TestWithParam<UsageCase> {};

// A refused command line must be caught before any work starts: the console stays empty, and the
// reason and the usage go to standard error.
TEST_P(CommandLineError, GivesStatusTwoAndTheUsageAndWritesNoFile) {
    const UsageCase& c = GetParam();
    const auto run = run_program(std::string("usage_") + c.name, SHIPPED, "", c.arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_TRUE(run.console.empty());
    const std::string errors = errors_of(run);
    const std::string first_line = errors.substr(0, errors.find('\n'));
    if (c.message) {
        EXPECT_EQ(first_line, c.message);
    } else {
        EXPECT_EQ(first_line.rfind("stormsewer: ", 0), 0u) << first_line;
    }
    EXPECT_NE(run.errors.find("Usage: stormsewer"), std::string::npos);
    // The count takes in the input files themselves, so equality means that no file was added.
    EXPECT_EQ(run.files().size(), SHIPPED.size());  // nothing written beside the inputs
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineError, ::testing::ValuesIn(USAGE_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    const auto help = run_program("usage_help", SHIPPED, "", {"--help"});
    EXPECT_EQ(help.exit_status, 0);
    for (const char* option : {"--speed", "--shear", "--slope", "--fill", "--diameters", "--swmm",
                               "--storm-minutes", "--storm-step"}) {
        EXPECT_NE(help.console.find(option), std::string::npos) << option;
    }
    EXPECT_TRUE(help.errors.empty());

    const auto version = run_program("usage_version", SHIPPED, "", {"--version"});
    EXPECT_EQ(version.exit_status, 0);
    // Cutting at the first CR or LF gives the same first line under either line ending.
    EXPECT_EQ(version.console.substr(0, version.console.find_first_of("\r\n")),
              "stormsewer " + std::string(stormsewer::PROGRAM_VERSION));
    EXPECT_EQ(version.files().size(), SHIPPED.size());
}

// The menu's answer and the fixed value of a line, piped in: anything else
// than 1, 2 or 3, or than a positive number, stops the run.
struct RefusedCase {
    const char* name;
    std::string answers;
    const char* message;
};

// The first two line ends answer the questions before the menu, the third line answers the menu,
// and one more empty line comes before the fixed value: "\n\n1\n\n0\n" chooses 1 and then gives 0.
// MenuEmpty and ShearEmpty have a valid 1 after the empty answer, so a program that skipped the
// empty line and took the next one would be found out.
const std::vector<RefusedCase> REFUSED_CASES = {
    {"MenuFour", "\n\n4\n", "stormsewer: the answer to the menu must be 1, 2 or 3\n"},
    {"MenuEmpty", "\n\n\n1\n", "stormsewer: the answer to the menu must be 1, 2 or 3\n"},
    {"MenuWord", "\n\nspeed\n", "stormsewer: the answer to the menu must be 1, 2 or 3\n"},
    {"SpeedZero", "\n\n1\n\n0\n",
     "stormsewer: the fixed value of line A1 must be a positive number\n"},
    {"ShearEmpty", "\n\n2\n\n\n1\n",
     "stormsewer: the fixed value of line A1 must be a positive number\n"},
    {"SlopeNegative", "\n\n3\n\n-0.01\n",
     "stormsewer: the fixed value of line A1 must be a positive number\n"},
};

class PipedAnswerRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PipedAnswerRefused, StopsTheRunKeepingTheReport) {
    const RefusedCase& c = GetParam();
    // The default SystemFile gives a system that starts and ends at A1, which is why the fixed
    // value asked for is that of line A1.
    const auto run = run_program(std::string("refused_") + c.name,
                                 {{"input_system.dat", SystemFile{}.text()},
                                  {"circular_duct.dat", shipped("circular_duct.dat")}},
                                 c.answers);
    EXPECT_EQ(run.exit_status, 1);
    // The whole of standard error is compared, so the message must stand alone, without the usage
    // that a refused command line brings.
    EXPECT_EQ(errors_of(run), c.message);
    EXPECT_TRUE(run.has_file("line_from_A1_to_A1.txt"));
    // The report exists but has no summary heading, which shows that it was kept as far as the run
    // had come.
    EXPECT_EQ(run.file("line_from_A1_to_A1.txt").find("                              SUMMARY\r\n"),
              std::string::npos);
    EXPECT_FALSE(run.has_file("input_system_from_A1_to_A1.dat"));
}

INSTANTIATE_TEST_SUITE_P(Answers, PipedAnswerRefused, ::testing::ValuesIn(REFUSED_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
