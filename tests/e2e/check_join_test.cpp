// The check and join commands run as build/stormsewer: what they print, their
// status, the files they write or refuse to write; and the warnings of a
// normal run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "scenario_support.h"

namespace {

using namespace e2e;

// One finished command: its status, what it printed, and the folder it ran in. The folder stays
// after the run, so a test can look at the files left there or start another command in it.
struct CommandRun {
    // Stays at -1 when the command did not exit by itself, a value no test expects.
    int exit_status = -1;
    std::string out;
    std::string errors;
    std::filesystem::path folder;
};

// Runs the program with the arguments, in a fresh folder holding the files
// ("dir/name" makes the folder).
CommandRun run_command(const std::string& scenario, const std::map<std::string, std::string>& files,
                       const std::string& arguments) {
    CommandRun run;
    run.folder = scratch_folder(scenario);
    for (const auto& [name, bytes] : files) {
        // For "a.dat" the parent is the scenario's folder itself; for "dir/a.dat" it is dir, which
        // has to exist before the write. create_directories accepts a folder that is already
        // there, so both kinds of name take the same path.
        std::filesystem::create_directories((run.folder / name).parent_path());
        write_file_bytes(run.folder / name, bytes);
    }
    // The environment variable goes before the path compiled in, so the same tests can be pointed
    // at another build of the program.
    const char* binary = std::getenv("STORMSEWER_BINARY");
    // The cd comes first so that the names in the arguments, and in the messages that repeat them,
    // stay relative to the folder. The arguments are unquoted and the shell splits them into
    // words. With /dev/null as input a command that asks something meets the end of input instead
    // of waiting, and timeout ends one that hangs with status 124, which fails every status check
    // here.
    const std::string command = "cd '" + run.folder.string() + "' && timeout 60 '" +
                                (binary ? binary : STORMSEWER_BINARY_PATH) + "' " + arguments +
                                " < /dev/null > run.stdout 2> run.stderr";
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not the exit status itself: on Linux an exit with 1 arrives
    // as 256. The two macros take the real value out.
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Both files stay in the folder beside the ones the command writes, so a test that counts
    // entries has to allow for names that begin with "run.".
    run.out = file_bytes(run.folder / "run.stdout");
    run.errors = file_bytes(run.folder / "run.stderr");
    return run;
}

// Standard error with the line ends of every platform read as LF.
std::string lf_only(std::string text) {
    std::erase(text, '\r');
    return text;
}

// The lines of what a command printed, each ended by LF.
std::vector<std::string> lf_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Text after the last LF is dropped: "a\nb" gives "a" alone, and an empty text gives no lines.
    // A message printed without its line end is therefore missing from the result and upsets the
    // counts made on it.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

std::string with_line(const std::string& text, std::size_t line, const std::string& replacement) {
    std::vector<std::string> lines = split_lines(text);
    lines[line - 1] = replacement;
    std::string result;
    for (const std::string& l : lines) result += l + "\r\n";
    return result;
}

// Distinct values, one a line, from 1e-3 upwards: a count of 899 ends with 899e-3, which is 0.899.
std::string duct_values(int count) {
    std::string text;
    for (int value = 0; value < count; ++value) text += std::to_string(value + 1) + "e-3\r\n";
    return text;
}

// A system downstream of the shipped example: one main line to the river,
// with the example's parameters.
const std::string OUTFALL =
    crlf_lines({"Outfall extension", "One main line", "80, KS", "50, a", "0.4, n", "1, variability",
                "40, v0", "0.1, MIN", "1, N", "Lines", "M3, main line to the river",
                "5000, surface in m2", "120, length in m", "0.5, PHI", "2, kind MAIN"});

TEST(CheckCommand, ShippedExampleIsClean) {
    // The check is given no file name here, so it looks for input_system.dat in the folder it runs
    // in.
    const auto run = run_command("check_shipped",
                                 {{"input_system.dat", shipped("input_system.dat")},
                                  {"circular_duct.dat", shipped("circular_duct.dat")}},
                                 "check");
    EXPECT_EQ(0, run.exit_status) << run.out << run.errors;
    // A check that finds nothing prints nothing: silence with status 0 is the whole answer, on
    // both streams.
    EXPECT_EQ("", run.out);
    EXPECT_EQ("", run.errors);
}

TEST(CheckCommand, EveryProblemOfBothFilesAtItsLine) {
    // PHI of A2 with a decimal comma; the duct table beside the file one value short.
    const std::string system =
        with_line(shipped("input_system.dat"), 19, "0,55, runoff coefficient PHI");
    // Both files lie in a subfolder and the system file alone is named. The duct table is thus
    // looked for beside the system file, not in the working folder, and both messages carry the
    // "north/" of the argument.
    const auto run =
        run_command("check_slips",
                    {{"north/system.dat", system}, {"north/circular_duct.dat", duct_values(899)}},
                    "check north/system.dat");
    EXPECT_EQ(1, run.exit_status);
    EXPECT_EQ(run.out.find('\r'), std::string::npos);  // messages end with LF alone
    const std::vector<std::string> told = lf_lines(run.out);
    ASSERT_EQ(2u, told.size()) << run.out;
    EXPECT_EQ(0u, told[0].rfind("north/system.dat:19: error: PHI of record 2 (A2) is expected "
                                "here, but "
                                "\"0,55\" has a decimal comma",
                                0))
        << told[0];
    // The position counts down the columns, 100 rows in each: eight full columns and 99 rows of
    // the ninth make 8 * 100 + 99 = 899 values.
    EXPECT_EQ(
        "north/circular_duct.dat:899: error: the table ends after 899 values, at row 99, column 9: "
        "a run needs 900",
        told[1]);
}

TEST(CheckCommand, FilesThatCannotBeReadAndUsageErrors) {
    const auto missing = run_command("check_missing", {}, "check");
    EXPECT_EQ(1, missing.exit_status);
    // Each file named, with the reason in the words of the system.
    const std::regex cannot_read(
        "input_system\\.dat: error: cannot be read: [^\n]+\ncircular_duct\\.dat: error: cannot be "
        "read: "
        "[^\n]+\n");
    // regex_match has to cover the whole output, so both files are told, in this order and with
    // nothing else: an unreadable system file does not keep the check from going on to the duct
    // table. The system's own reason is left open because its words vary.
    EXPECT_TRUE(std::regex_match(missing.out, cannot_read)) << missing.out;

    // Two names where the usage allows one. A wrong command line ends with 2 and speaks on
    // standard error, which sets it apart from problems found in files: those end with 1 and go to
    // standard output.
    const auto usage = run_command("check_usage", {}, "check a.dat b.dat");
    EXPECT_EQ(2, usage.exit_status);
    EXPECT_EQ("", usage.out);
    EXPECT_NE(usage.errors.find("stormsewer check [--levels FILE] [FILE]"), std::string::npos)
        << usage.errors;
}

// A normal run tells the problems of input_system.dat on standard error, as
// the check tells them ("FILE:LINE: error: message" as "stormsewer: error:
// FILE:LINE: message"), and then designs as it always does.
TEST(RunWarnings, ProblemsOfTheSystemFileGoToStandardErrorOnly) {
    SystemFile system;
    system.lines = {{"A:1", "10000", "100", "0.5", "3"}};
    const std::map<std::string, std::string> files = {
        {"input_system.dat", system.text()}, {"circular_duct.dat", shipped("circular_duct.dat")}};
    const auto run = run_program("run_warnings", files, "\n\n1\n\n1\n\n1\n1\n\n\n");
    EXPECT_EQ(0, run.exit_status) << run.errors;
    // The same files in a folder of their own, so that what the design wrote cannot touch what the
    // check reads.
    const auto check = run_command("run_warnings_check", files, "check");
    ASSERT_EQ(1, check.exit_status);
    std::string expected;
    std::size_t start = 0;
    for (std::size_t end; (end = check.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        // The LF is kept in the piece: the last group of the pattern requires it and carries it
        // into the expected text.
        const std::string told = check.out.substr(start, end - start + 1);
        // Splits a message into place, severity and text so that the first two can change sides:
        // "input_system.dat:15: error: X" becomes "stormsewer: error: input_system.dat:15: X". The
        // place ends at the first colon followed by digits, so the colon of the label "A:1"
        // further on in the text does not disturb the split.
        const std::regex located("([^:]+:[0-9]+): (error|warning): (.*\n)");
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(told, parts, located)) << told;
        expected += "stormsewer: " + parts[2].str() + ": " + parts[1].str() + ": " + parts[3].str();
    }
    // Without these two counts the comparison below would also hold if both commands had told
    // nothing.
    EXPECT_EQ(1u, count_of(expected, "stormsewer: warning: input_system.dat:11: "));
    EXPECT_EQ(1u, count_of(expected, "stormsewer: error: input_system.dat:15: "));
    EXPECT_EQ(expected, lf_only(run.errors));
    // The console is what a user reads as the design itself, so the problems must leave no trace
    // in it.
    EXPECT_EQ(std::string::npos, run.console.find("warning"));
    // The copy and the report are made under the label's safe name.
    EXPECT_EQ(system.text(), run.file("input_system_from_A_1_to_A_1.dat"));
    EXPECT_TRUE(run.has_file("line_from_A_1_to_A_1.txt"));
}

TEST(JoinCommand, ShippedExampleAndASystemDownstreamDesignedAsOne) {
    const std::map<std::string, std::string> files = {{"north.dat", shipped("input_system.dat")},
                                                      {"outfall.dat", OUTFALL}};
    const auto join = run_command("join_design", files, "join -o joined.dat north.dat outfall.dat");
    ASSERT_EQ(0, join.exit_status) << join.errors;
    EXPECT_EQ("", join.errors);
    const std::string joined = file_bytes(join.folder / "joined.dat");
    const auto lines = split_lines(joined);
    const auto north = split_lines(shipped("input_system.dat"));
    // Ten lines of head and nine records of five lines: 10 + 9 * 5 = 55. The example brings the
    // first 50 of them, M3 the last five.
    ASSERT_EQ(55u, lines.size());
    for (std::size_t line = 1; line <= 50; ++line) {
        EXPECT_EQ(line == 9 ? "9, number of lines to design N" : north[line - 1], lines[line - 1])
            << line;
    }
    const std::string outfall_record =
        "M3, main line to the river\r\n5000, surface in m2\r\n120, length in m\r\n0.5, PHI\r\n"
        "2, kind MAIN\r\n";
    // The CR LF in front makes sure that the record starts a line of its own, not the tail of
    // another one.
    EXPECT_TRUE(joined.ends_with("\r\n" + outfall_record)) << joined;

    const auto check = run_command(
        "join_design_check",
        {{"input_system.dat", joined}, {"circular_duct.dat", shipped("circular_duct.dat")}},
        "check");
    EXPECT_EQ(0, check.exit_status) << check.out;

    // The example's own answers, then those of M3: its catchment pause, the
    // speed 1, four iteration pauses, D 1.3, accept, its pause.
    std::string answers =
        file_bytes(source_dir() / "tests" / "e2e" / "answers" / "example_mode1.txt");
    ASSERT_FALSE(answers.empty());
    // The last character of the recorded answers gives way to the answers for M3, which start with
    // a line end of their own. pop_back needs a text that is not empty, hence the assertion before
    // it.
    answers.pop_back();
    answers += "\n1\n\n\n\n\n1.3\n1\n\n";
    // The joined file goes in under the name input_system.dat, because a normal run takes no file
    // name.
    const auto design = run_program(
        "join_design_run",
        {{"input_system.dat", joined}, {"circular_duct.dat", shipped("circular_duct.dat")}},
        answers);
    ASSERT_EQ(0, design.exit_status) << design.errors;
    EXPECT_EQ("", design.errors);
    // The example designed alone, with its own answers, gives the rows that the joined design is
    // measured against.
    const auto example =
        run_program("join_design_example",
                    {{"input_system.dat", shipped("input_system.dat")},
                     {"circular_duct.dat", shipped("circular_duct.dat")}},
                    file_bytes(source_dir() / "tests" / "e2e" / "answers" / "example_mode1.txt"));
    ASSERT_EQ(0, example.exit_status);
    // Lines gather only what lies upstream: the eight lines of the example
    // come out as they do alone, and M3 follows them.
    const std::string report = design.file("line_from_A1_to_M3.txt");
    const std::string example_report = example.file("line_from_A1_to_M2.txt");
    for (const std::string label : {"A1", "A2", "A3", "B1", "B2", "B3", "M1", "M2"}) {
        const std::string row_start = "\r\n    " + label + " ";
        // The last place where a row starts with this label, as the label can start rows earlier
        // in the report too. The blank after it keeps a longer label with the same beginning from
        // matching.
        const std::size_t at = example_report.rfind(row_start);
        ASSERT_NE(at, std::string::npos) << label;
        // The row starts with the CR LF of the line before, so the search for its end begins two
        // characters later. Searching from the start itself would find that same CR LF and give an
        // empty row, which every report contains.
        const std::string row = example_report.substr(at, example_report.find("\r\n", at + 2) - at);
        EXPECT_NE(report.find(row), std::string::npos) << row;
    }
    // The length 120 comes from OUTFALL and 1.300 is the diameter answered above. 147400 is far
    // more than M3's own 5000 m2: the surfaces of the example's lines are counted in it.
    EXPECT_NE(report.find("\r\n    M3    120.00   147400.00  1.300"), std::string::npos);
    // The design copies its input unchanged under a name made from the first and the last label.
    EXPECT_EQ(joined, design.file("input_system_from_A1_to_M3.dat"));
}

// A join that has to be refused: the files to lay out, the words after the program's name, and a
// piece of the message. The piece may stand anywhere, as the test checks the start of the message
// separately.
struct RefusalCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::string arguments;
    std::string message_part;
};

// GoogleTest prints a parameter through this function, so a failure shows the case's name rather
// than the bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class JoinRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(JoinRefusals, StatusOneAMessageAndNoOutput) {
    const RefusalCase& c = GetParam();
    const auto run = run_command(std::string("join_refusal_") + c.name, c.files, c.arguments);
    EXPECT_EQ(1, run.exit_status);
    EXPECT_NE(run.errors.find(c.message_part), std::string::npos) << run.errors;
    EXPECT_EQ(0u, run.errors.rfind("stormsewer: join: ", 0)) << run.errors;
    // Nothing new in the folder: neither OUT nor a temporary beside it.
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(run.folder)) {
        const std::string name = entry.path().filename().string();
        // Left out of the count are the two files of captured output and the folder dir, which is
        // there because of the input inside it.
        if (name.rfind("run.", 0) != 0 && name != "dir") ++entries;
    }
    // The iterator does not go into folders, so an input inside dir is taken off the expected
    // number. For InputIsAFolder two files are laid out and 2 - 1 = 1 entry must be seen, a.dat.
    EXPECT_EQ(c.files.size() - (c.files.count("dir/a.dat") ? 1 : 0), entries);
    // The inputs must be untouched as well, and so must an out.dat that was there before: a
    // refusal comes before any byte is written.
    for (const auto& [name, bytes] : c.files)
        EXPECT_EQ(bytes, file_bytes(run.folder / name)) << name;
}

// Set before main runs and after OUTFALL, as constants of one source file are initialised in their
// order. The example's file must therefore be readable as soon as the test program starts.
const std::string NORTH = shipped("input_system.dat");

// The cases go from inputs that cannot be read, over inputs with a problem or with unequal
// parameters, to outputs that may not be written. --force answers the refusal of OutputExists, but
// the last case shows that it does not extend to a folder.
INSTANTIATE_TEST_SUITE_P(
    Join, JoinRefusals,
    ::testing::Values(
        RefusalCase{"InputMissing",
                    {{"a.dat", NORTH}},
                    "join -o out.dat a.dat b.dat",
                    "b.dat: cannot be read"},
        RefusalCase{"InputIsAFolder",
                    {{"a.dat", NORTH}, {"dir/a.dat", NORTH}},
                    "join -o out.dat a.dat dir",
                    "dir: cannot be read: it is a folder, not a file"},
        RefusalCase{"ProblemInAnInput",
                    {{"a.dat", NORTH}, {"b.dat", with_line(OUTFALL, 12, "5000")}},
                    "join -o out.dat a.dat b.dat",
                    "b.dat:12: error: the surface of record 1 (M3) is expected here followed by "
                    "a comma"},
        RefusalCase{"ParameterDiffers",
                    {{"a.dat", NORTH}, {"b.dat", with_line(OUTFALL, 8, "0.01, MIN")}},
                    "join -o out.dat a.dat b.dat",
                    "b.dat: MIN is 0.01, but 0.1 in a.dat"},
        RefusalCase{"OutputIsAnInput",
                    {{"a.dat", NORTH}, {"b.dat", OUTFALL}},
                    "join -o b.dat a.dat b.dat",
                    "b.dat is one of the files to join"},
        RefusalCase{"OutputIsAnInputByAnotherName",
                    {{"a.dat", NORTH}, {"b.dat", OUTFALL}},
                    "join -o ./dir/../b.dat a.dat b.dat",
                    "is one of the files to join"},
        RefusalCase{"OutputExists",
                    {{"a.dat", NORTH}, {"b.dat", OUTFALL}, {"out.dat", "mine\r\n"}},
                    "join -o out.dat a.dat b.dat",
                    "out.dat exists: give --force to replace it"},
        RefusalCase{"OutputIsAFolder",
                    {{"a.dat", NORTH}, {"dir/a.dat", NORTH}},
                    "join --force -o dir a.dat",
                    "dir is a folder"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// A slipped system file, checked, and joined below the shipped example: an
// error (the file is not read as written) fails the check and stops the join;
// warnings alone pass both, and the check of what the join wrote passes too.
struct SlippedFile {
    const char* name;
    std::string system;
    // Either 0 or 1, and expected twice: from the check of the file and from its join below the
    // example.
    int check_status;
    std::string told;  // the first line the check tells, "" for none
};

void PrintTo(const SlippedFile& c, std::ostream* out) { *out << c.name; }

std::string without_line(const std::string& text, std::size_t line) {
    std::vector<std::string> lines = split_lines(text);
    lines.erase(lines.begin() + static_cast<long>(line - 1));
    std::string result;
    for (const std::string& l : lines) result += l + "\r\n";
    return result;
}

// A branch of two lines, C1 (EXT) into C2 (INT), with the example's parameters.
const std::string TWO_LINES =
    crlf_lines({"Branch C",       "Two lines",     "80, KS",      "50, a",    "0.4, n",
                "1, variability", "40, v0",        "0.1, MIN",    "2, N",     "Lines",
                "C1, head",       "5000, surface", "120, length", "0.5, PHI", "0, kind EXT",
                "C2, end",        "4000, surface", "100, length", "0.5, PHI", "1, kind INT"});

// EXT INT EXT MAIN INT: the INT line after the MAIN line gathers from the
// second EXT line, so the MAIN line's S tot. is counted in it but not C1's.
const std::string NOT_A_TREE =
    crlf_lines({"Branches C and D", "Not a tree",    "80, KS",      "50, a",    "0.4, n",
                "1, variability",   "40, v0",        "0.1, MIN",    "5, N",     "Lines",
                "C1, head",         "5000, surface", "120, length", "0.5, PHI", "0, kind EXT",
                "C2, end",          "4000, surface", "100, length", "0.5, PHI", "1, kind INT",
                "C3, head",         "3000, surface", "90, length",  "0.5, PHI", "0, kind EXT",
                "C4, main",         "2000, surface", "80, length",  "0.5, PHI", "2, kind MAIN",
                "C5, after",        "1000, surface", "70, length",  "0.5, PHI", "1, kind INT"});

class SlippedFiles : public ::testing::TestWithParam<SlippedFile> {};

TEST_P(SlippedFiles, CheckAndJoinEndAsTheirWorstProblem) {
    const SlippedFile& c = GetParam();
    const std::map<std::string, std::string> files = {
        {"north.dat", NORTH},
        {"b.dat", c.system},
        {"circular_duct.dat", shipped("circular_duct.dat")}};
    const auto check = run_command(std::string("slipped_check_") + c.name, files, "check b.dat");
    EXPECT_EQ(c.check_status, check.exit_status) << check.out;
    // Takes the first line with its LF. When nothing was printed, find gives npos and the piece is
    // the empty text. Later messages are not compared, since one slip can lead to several.
    EXPECT_EQ(check.out.substr(0, check.out.find('\n') + (check.out.empty() ? 0 : 1)),
              c.told.empty() ? "" : c.told + "\n");
    // Every line says which it is; an error is there exactly when the status is 1.
    const std::vector<std::string> told = lf_lines(check.out);
    for (const std::string& line : told) {
        EXPECT_TRUE(line.starts_with("b.dat:") && (line.find(": error: ") != std::string::npos ||
                                                   line.find(": warning: ") != std::string::npos))
            << line;
    }
    // Both sides are truth values, so it fails either way round: status 1 with warnings alone, or
    // an error told with status 0.
    EXPECT_EQ(c.check_status == 1, check.out.find(": error: ") != std::string::npos);

    // north.dat comes first, so it sets the parameters, and the records of b.dat are numbered
    // after its eight.
    const auto join = run_command(std::string("slipped_join_") + c.name, files,
                                  "join -o out.dat north.dat b.dat");
    EXPECT_EQ(c.check_status, join.exit_status) << join.errors;
    const bool written = std::filesystem::exists(join.folder / "out.dat");
    EXPECT_EQ(c.check_status == 0, written);
    if (c.check_status == 1) {
        EXPECT_NE(join.errors.find("stormsewer: join: b.dat:"), std::string::npos) << join.errors;
        EXPECT_NE(join.errors.find("nothing written to out.dat"), std::string::npos);
        // After an error there is no joined file, and nothing further to compare.
        return;
    }
    // What the join warns of is what the check of its file tells.
    std::map<std::string, std::string> joined = files;
    // Stored under the same name out.dat, because the messages begin with the file's name and are
    // compared word for word below.
    joined["out.dat"] = file_bytes(join.folder / "out.dat");
    const auto check_joined =
        run_command(std::string("slipped_joined_") + c.name, joined, "check out.dat");
    EXPECT_EQ(0, check_joined.exit_status) << check_joined.out;
    std::string expected;
    for (const std::string& line : lf_lines(check_joined.out)) {
        expected += "stormsewer: join: " + line + "\n";
    }
    // For a join with nothing to warn of, the expected text is empty and so standard error must be
    // empty too.
    EXPECT_EQ(expected, lf_only(join.errors));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, SlippedFiles,
    ::testing::Values(
        SlippedFile{"Clean", OUTFALL, 0, ""},
        // Errors.
        SlippedFile{"DecimalComma", with_line(OUTFALL, 14, "0,5, PHI"), 1,
                    "b.dat:14: error: PHI of record 1 (M3) is expected here, but \"0,5\" has a "
                    "decimal comma: it reads as 0 and the comma starts the next field; write a "
                    "decimal point, and every later field shifts"},
        SlippedFile{"NotANumber", with_line(OUTFALL, 13, "12O, length in m"), 1,
                    "b.dat:13: error: the length of record 1 (M3) is expected here, but \"12O\" is "
                    "not a number: a run reads 12; a line missing above puts every later field out "
                    "of step"},
        SlippedFile{"CommaInADescription", with_line(OUTFALL, 4, "50, a, in mm"), 1,
                    "b.dat:4: error: the line holds more than a and a description (a comma in the "
                    "description?): the rest is read in place of the next line, and every later "
                    "field shifts"},
        SlippedFile{"CountNotWhole", with_line(OUTFALL, 9, "1.5, N"), 1,
                    "b.dat:9: error: N must be a whole number of at least 1, not 1.5: a run stops "
                    "here"},
        SlippedFile{"CountNotTheRecords", with_line(OUTFALL, 9, "2, N"), 1,
                    "b.dat:9: error: N is 2, but the file holds 1 records"},
        SlippedFile{"KindThree", with_line(OUTFALL, 15, "3, kind"), 1,
                    "b.dat:15: error: the kind of record 1 (M3) must be 0 (EXT), 1 (INT) or 2 "
                    "(MAIN), not 3"},
        SlippedFile{"PhiOutOfRange", with_line(OUTFALL, 14, "1.5, PHI"), 1,
                    "b.dat:14: error: PHI of record 1 (M3) must lie between 0 and 1, not 1.5"},
        SlippedFile{"LineMissing", without_line(OUTFALL, 13), 1,
                    "b.dat:13: error: a line is missing here: the length of record 1 (M3) is "
                    "expected, and every later field is read one line early (the file ends before "
                    "the kind of record 1 (M3))"},
        // Warnings only.
        SlippedFile{"LabelEndsWithABlank", with_line(OUTFALL, 11, "M3 , main line"), 0,
                    "b.dat:11: warning: the label \"M3 \" of record 1 ends with a blank, which is "
                    "part of the label: on the console, in the report and in the names of the "
                    "files written"},
        SlippedFile{"LabelThatFileNamesChange", with_line(OUTFALL, 11, "M/3, main line"), 0,
                    "b.dat:11: warning: the label \"M/3\" of record 1 holds \"/\", which the names "
                    "of the report and of the copy replace by \"_\""},
        SlippedFile{"EmptyLineAtTheEnd", OUTFALL + "\r\n", 0,
                    "b.dat:16: warning: the file goes on after the last of the 1 records: a run "
                    "shows \"Make attention, check if input file has the correct number of "
                    "lines\""},
        // Kinds that describe two outfalls, or no tree: the kind of C2 slipped.
        SlippedFile{"TwoOutfalls", with_line(TWO_LINES, 20, "0, kind"), 0,
                    "b.dat:11: warning: the lines end at 2 outfalls, not one: no later line "
                    "gathers C1 and C2"},
        SlippedFile{"NotATree", NOT_A_TREE, 0,
                    "b.dat:31: warning: S tot. of C5 (0.6 ha) is not its own surface (0.1 ha) "
                    "plus the S tot. of C4, which flows into it (1.4 ha): the kinds do not "
                    "describe a tree"},
        // The example joined with itself: clean alone, its labels twice in the join.
        SlippedFile{"TheExampleItself", NORTH, 0, ""}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(JoinCommand, TheExampleJoinedWithItselfIsWrittenWithItsLabelsWarnedOf) {
    const std::map<std::string, std::string> files = {{"north.dat", NORTH}};
    // An input may be named twice; what is refused is an output that is also an input.
    const auto join = run_command("join_itself", files, "join -o out.dat north.dat north.dat");
    EXPECT_EQ(0, join.exit_status) << join.errors;
    // Records 9 to 16 repeat the labels of records 1 to 8, one warning for each. The count of line
    // ends below shows that nothing else is told.
    EXPECT_EQ(8u, count_of(join.errors, ": warning: the label "));
    EXPECT_EQ(8u, count_of(join.errors, "\n"));
    EXPECT_TRUE(std::filesystem::exists(join.folder / "out.dat"));
}

TEST(JoinCommand, TheSameFileUnderAnotherNameIsNeverTheOutput) {
    // --version is a harmless command: the call serves to lay out the folder and its files, so
    // that the link can be made before the join runs.
    const auto folder =
        run_command("join_hard_link", {{"a.dat", NORTH}, {"b.dat", OUTFALL}}, "--version").folder;
    // A hard link is a second name for the same file and has no target to follow, so neither the
    // spelling nor the resolved path tells that link.dat is b.dat. The identity of the file itself
    // has to be compared.
    std::filesystem::create_hard_link(folder / "b.dat", folder / "link.dat");
    const char* binary = std::getenv("STORMSEWER_BINARY");
    // Written out here because run_command would begin with a folder of its own, without the link.
    const std::string command = "cd '" + folder.string() + "' && '" +
                                (binary ? binary : STORMSEWER_BINARY_PATH) +
                                "' join --force -o link.dat a.dat b.dat 2> run.stderr";
    const int status = std::system(command.c_str());
    EXPECT_EQ(1, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_NE(file_bytes(folder / "run.stderr").find("link.dat is one of the files to join"),
              std::string::npos);
    // b.dat would show any write made through its other name. --force does not lift this refusal.
    EXPECT_EQ(OUTFALL, file_bytes(folder / "b.dat"));
}

// OUT that is there and is not a regular file is never replaced, with
// --force or without: a FIFO, a device or a link stays what it was.
struct SpecialOutput {
    const char* name;
    // Makes the special file at the path; false when it cannot be made here.
    bool (*make)(const std::filesystem::path&);
};

void PrintTo(const SpecialOutput& c, std::ostream* out) { *out << c.name; }

bool make_fifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool make_device(const std::filesystem::path& path) {
    // The null device's numbers; only the superuser may make it.
    return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

bool make_socket(const std::filesystem::path& path) {
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    // The path has to fit into sun_path together with its closing zero, on Linux 108 bytes in all.
    // In a deeper folder the socket cannot be made and the case is skipped.
    if (listening == -1 || name.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    // It is bind that makes the entry in the folder. Closing the descriptor does not remove it, so
    // the join finds a socket that nobody listens on.
    const bool bound =
        ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(listening);
    return bound;
}

bool make_link_to_file(const std::filesystem::path& path) {
    // The target is made along with the link, before the test lists the folder, so it counts among
    // the names that were there. Its text is checked at the end, as a write through the link would
    // change it.
    write_file_bytes(path.parent_path() / "target.dat", "the link's target\r\n");
    std::filesystem::create_symlink("target.dat", path);
    return true;
}

bool make_dangling_link(const std::filesystem::path& path) {
    // The target need not exist for the link to be made. A test for existence that follows links
    // would say that nothing is here, so this case needs a look at the name itself.
    std::filesystem::create_symlink("nowhere.dat", path);
    return true;
}

const SpecialOutput SPECIAL_OUTPUTS[] = {
    {"fifo", make_fifo},
    {"device", make_device},
    {"socket", make_socket},
    {"link_to_a_file", make_link_to_file},
    {"dangling_link", make_dangling_link},
};

// The type, inode and link target of a name, unfollowed.
std::string what_is_at(const std::filesystem::path& path) {
    struct stat status {};
    // lstat describes the link and not its target; stat would fail on the dangling one.
    if (::lstat(path.c_str(), &status) != 0) return "nothing";
    // The inode number tells a file that was replaced by another of the same type and mode, which
    // the mode alone would not.
    std::string seen = std::to_string(status.st_mode) + " " + std::to_string(status.st_ino);
    if (S_ISLNK(status.st_mode)) seen += " -> " + std::filesystem::read_symlink(path).string();
    return seen;
}

class JoinOntoSpecialFile : public ::testing::TestWithParam<std::tuple<SpecialOutput, bool>> {};

TEST_P(JoinOntoSpecialFile, IsRefusedAndLeftAsItWas) {
    const auto& [c, force] = GetParam();
    if (under_wine()) {
        GTEST_SKIP() << "a Windows folder holds no FIFO, device or socket, and Wine shows a link "
                        "as the file it points to (a dangling one as no file at all)";
    }
    // The folder's name carries the kind and the option, so the two runs for one kind do not share
    // a folder.
    const auto folder = run_command(std::string("join_special_") + c.name + (force ? "_force" : ""),
                                    {{"a.dat", NORTH}, {"b.dat", OUTFALL}}, "--version")
                            .folder;
    // Making a device needs rights that an ordinary user lacks; such a case is skipped, not
    // failed.
    if (!c.make(folder / "out.dat")) GTEST_SKIP() << "cannot make a " << c.name << " here";
    const std::string before = what_is_at(folder / "out.dat");
    // This list already holds run.stdout and run.stderr from the --version command. The join below
    // writes run.stderr again and adds no name, so the two lists can be compared as they are.
    std::set<std::string> names_before;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names_before.insert(entry.path().filename().string());

    const char* binary = std::getenv("STORMSEWER_BINARY");
    // Opening a FIFO for writing waits until somebody reads from it. A join that tried it would
    // hang here; timeout then ends it with 124 and the status check fails.
    const std::string command = "cd '" + folder.string() + "' && timeout 20 '" +
                                (binary ? binary : STORMSEWER_BINARY_PATH) + "' join " +
                                (force ? "--force " : "") +
                                "-o out.dat a.dat b.dat < /dev/null 2> run.stderr";
    const int status = std::system(command.c_str());
    EXPECT_EQ(1, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    // The same words with and without --force, so the option is not offered as a way out.
    EXPECT_EQ(lf_only(file_bytes(folder / "run.stderr")),
              "stormsewer: join: out.dat is not a regular file (a FIFO, a socket, a device or a "
              "link): nothing written\n");
    EXPECT_EQ(before, what_is_at(folder / "out.dat"));
    std::set<std::string> names_after;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names_after.insert(entry.path().filename().string());
    // Equal names mean that no temporary file was left behind either.
    EXPECT_EQ(names_before, names_after);
    // True for the link to a file alone; the other kinds make no target.dat.
    if (std::filesystem::exists(folder / "target.dat")) {
        EXPECT_EQ("the link's target\r\n", file_bytes(folder / "target.dat"));
    }
}

// Five kinds of file, each with and without --force, make ten tests.
INSTANTIATE_TEST_SUITE_P(Join, JoinOntoSpecialFile,
                         ::testing::Combine(::testing::ValuesIn(SPECIAL_OUTPUTS),
                                            ::testing::Bool()),
                         [](const auto& test_info) {
                             // The suffix keeps the names apart, as GoogleTest requires within a
                             // suite: "fifo" and "fifo_force".
                             return std::string(std::get<0>(test_info.param).name) +
                                    (std::get<1>(test_info.param) ? "_force" : "");
                         });

TEST(JoinCommand, ForceReplacesAnOutputAndALabelOfTwoFilesIsWarnedOf) {
    const auto run = run_command(
        "join_force", {{"a.dat", NORTH}, {"b.dat", NORTH}, {"out.dat", "an older join\r\n"}},
        "join --force -o out.dat a.dat b.dat");
    EXPECT_EQ(0, run.exit_status) << run.errors;
    // N is the sum of both files, 8 + 8 = 16, and its description is the first file's.
    EXPECT_NE(file_bytes(run.folder / "out.dat").find("16, number of lines to design N\r\n"),
              std::string::npos);
    // The warnings of the file written, as its check tells them.
    EXPECT_EQ(8u, count_of(run.errors, "stormsewer: join: out.dat:"));
    // Record 9 is the first one of b.dat. Its label stands after ten lines of head and eight
    // records of five lines, at 10 + 8 * 5 + 1 = 51.
    EXPECT_NE(lf_only(run.errors)
                  .find("stormsewer: join: out.dat:51: warning: the label \"A1\" of record 9 "
                        "is already the label of record 1 (line 11)\n"),
              std::string::npos)
        << run.errors;
}

// A join holds its inputs' bytes and copies their records through: its peak
// stays within those bytes, 128 bytes a record and 16 MB, however many
// records there are (a join that held every record apart, or the joined
// file whole, went far beyond).
TEST(JoinCommand, MemoryStaysWithinTheInputsAndAFewBytesARecord) {
    if (ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer's own memory is no measure";
    if (under_wine()) GTEST_SKIP() << "Wine's memory is not the program's";
    // The number for each file, so the join handles 200000 records.
    constexpr int RECORDS = 100000;
    std::map<std::string, std::string> files;
    for (const char* name : {"north", "south"}) {
        SystemFile system;
        system.lines.clear();
        for (int k = 1; k <= RECORDS; ++k) {
            // The labels carry the file's name, so none occurs twice across the two files. The
            // first record is of kind EXT and the rest are INT.
            system.lines.push_back({std::string(name) + std::to_string(k), "1.25", "72", "0.6",
                                    k == 1 ? "0" : "1"});
        }
        files[std::string(name) + ".dat"] = system.text();
    }
    const auto folder = run_command("join_memory", files, "--version").folder;
    // Forked by hand so that wait4 reports the memory of this one process. Through std::system
    // there would be a shell in between, and a total over all children would include the programs
    // of earlier tests.
    const pid_t pid = ::fork();
    // The child never comes back into the test: either execl replaces it with the program, or
    // _exit ends it with 127 without running the parent's exit handlers or flushing its buffered
    // output a second time.
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        // Standard error goes to a file in the folder so that the assertion on the status can show
        // why a join failed.
        const int err = ::open("run.stderr", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        const std::string binary = program_path();
        ::execl(binary.c_str(), binary.c_str(), "join", "-o", "out.dat", "north.dat", "south.dat",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << file_bytes(folder / "run.stderr");
    const std::size_t inputs = files["north.dat"].size() + files["south.dat"].size();
    // The allowance above the inputs is 128 * 200000 = 25600000 bytes for the records and 16777216
    // bytes for the program itself, about 42 million in all.
    const std::size_t bound = inputs + 128 * std::size_t{2 * RECORDS} + (std::size_t{16} << 20);
    // Linux gives ru_maxrss in kilobytes, hence the factor 1024.
    EXPECT_LE(static_cast<std::size_t>(usage.ru_maxrss) * 1024, bound)
        << "peak " << usage.ru_maxrss << " KB for " << inputs << " bytes of inputs";
    // Nothing lost: the head of one file (its N as long) and every record of
    // both.
    const std::size_t south_head = files["south.dat"].find("south1,");
    // The output is the first file whole, followed by the second from its first record on. N grows
    // from 100000 to 200000, six digits both times, so the sizes add up exactly once the second
    // file's head is taken off.
    EXPECT_EQ(std::filesystem::file_size(folder / "out.dat"), inputs - south_head);
}

}  // namespace
