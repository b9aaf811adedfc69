// The shipped example laid on the shipped ground (data/ground_levels.csv) in
// every way of answering: the design, the console and the report as without
// the levels, and the levels of the table following their rules; the errors
// of a levels file at their lines with nothing written; and what `check`
// says of the network and of a levels file.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "scenario_support.h"
#include "text/shortest_decimal.h"

namespace {

using namespace e2e;

// The name under which the shipped ground is placed beside the inputs and then passed to --levels,
// so the two must stay the same text.
constexpr const char* LEVELS = "ground_levels.csv";
constexpr const char* STEM = "line_from_A1_to_M2";
// The table with levels is these ten design columns followed by the seven of the levels, so
// indices 10 to 16 hold ground, invert and cover, each up then down, and last the drop. A column
// added to either part shifts the literal indices used below.
constexpr std::size_t DESIGN_COLUMNS = 10;
constexpr std::size_t LEVELS_COLUMNS = 7;
// The unit of the tolerances: a level written to three decimals can be off by half of this.
constexpr double MILLIMETRE = 0.001;

// Maps file name to bytes, as run_program lays them out. Even the runs without --levels are given
// the ground file by default, because the tests compare the complete sets of files afterwards,
// inputs included.
std::map<std::string, std::string> example_files(bool with_levels = true) {
    std::map<std::string, std::string> files = {
        {"input_system.dat", shipped("input_system.dat")},
        {"circular_duct.dat", shipped("circular_duct.dat")}};
    if (with_levels) files[LEVELS] = shipped(LEVELS);
    return files;
}

// The mode is the suffix of the file name as well as the menu choice it answers: "1" reads
// example_mode1.txt.
std::string example_answers(const std::string& mode) {
    return file_bytes(source_dir() / "tests" / "e2e" / "answers" /
                      ("example_mode" + mode + ".txt"));
}

// The rows of a CSV whose fields hold no comma, quote or line end, without
// their CR LF.
std::vector<std::vector<std::string>> plain_csv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : split_lines(text)) {
        // An empty line gives no row, so row k stays the k-th line below the header.
        if (line.empty()) continue;
        std::vector<std::string> row;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = line.find(',', start);
            // At the last field comma is npos, and substr clips the huge count to the end of the
            // line. "a,,b" gives three fields with the middle one empty, and a trailing comma
            // gives an empty last field.
            row.push_back(line.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

// Reads with from_chars, which ignores the locale and accepts no leading blank or plus sign. The
// whole text has to be used, so "1.2x" is reported as a failure, but the test goes on with
// whatever was read, 0 if nothing was.
double number(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// Which line each line of the example flows into: the branches A and B into
// M1, M1 into M2.
const std::vector<std::vector<std::size_t>> EXAMPLE_INFLOWS = {{},  {1}, {2},    {},
                                                               {4}, {5}, {3, 6}, {7}};

// The levels columns of the table against their rules, read back from the
// millimetres written: inverts falling by i L, the covers from the ground,
// the least cover kept at both ends and met at one of them unless the crowns
// are aligned, and the drop from the lowest crown arriving.
void expect_levels_follow_their_rules(const std::vector<std::vector<std::string>>& table,
                                      double least_cover, const std::string& name) {
    const auto ground = plain_csv(shipped(LEVELS));
    // A failed ASSERT leaves this function alone, not the test that called it. The nine rows are
    // the header and the eight lines, and the check guards the indexing that follows.
    ASSERT_EQ(9u, table.size()) << name;
    // Rows count from 1 because row 0 is the header, in the ground file as in the table.
    // EXAMPLE_INFLOWS counts its entries from 0 but holds row numbers, hence k - 1 to look up an
    // entry and plain j to read the row it names.
    for (std::size_t k = 1; k <= 8; ++k) {
        const auto& row = table[k];
        ASSERT_EQ(DESIGN_COLUMNS + LEVELS_COLUMNS, row.size()) << name;
        const std::string at = name + ", " + row[0];
        for (std::size_t c = DESIGN_COLUMNS; c < row.size(); ++c) {
            // For "112.600" the point is at 3 and the size is 7, which leaves 7 - 3 - 1 = 3
            // decimals.
            const std::size_t point = row[c].find('.');
            EXPECT_EQ(3u, row[c].size() - point - 1) << at << ": to the millimetre: " << row[c];
        }
        const double length = number(row[2]), diameter = number(row[4]), slope = number(row[8]);
        const double ground_up = number(row[10]), ground_down = number(row[11]);
        const double invert_up = number(row[12]), invert_down = number(row[13]);
        const double cover_up = number(row[14]), cover_down = number(row[15]);
        const double drop = number(row[16]);
        // Compared exactly, since "112.60" and "112.600" parse to the same double: the ground has
        // to pass through the program unchanged.
        EXPECT_EQ(number(ground[k][1]), ground_up) << at;
        EXPECT_EQ(number(ground[k][2]), ground_down) << at;
        // Each level written carries up to half a millimetre of rounding, so a relation between as
        // many as three of them is allowed 1.5 mm.
        EXPECT_NEAR(invert_up - invert_down, slope * length, 1.5 * MILLIMETRE) << at;
        // The cover is measured down to the crown, which is the invert plus the diameter: ground
        // 112.60, invert 111.20 and diameter 0.4 would leave 1.00 m.
        EXPECT_NEAR(cover_up, ground_up - invert_up - diameter, 1.5 * MILLIMETRE) << at;
        EXPECT_NEAR(cover_down, ground_down - invert_down - diameter, 1.5 * MILLIMETRE) << at;
        EXPECT_GE(std::min(cover_up, cover_down), least_cover - MILLIMETRE) << at;
        EXPECT_GE(drop, 0) << at;
        // With the bound above, this says that the shallower end is within a millimetre of the
        // least cover, so the pipe could not lie any higher.
        const bool least_cover_met = std::min(cover_up, cover_down) < least_cover + MILLIMETRE;
        // Rows 1 and 4, A1 and B1, receive no line. With no crown arriving to hang from, the cover
        // alone fixes their level, and the crown rule below does not apply.
        if (EXAMPLE_INFLOWS[k - 1].empty()) {
            EXPECT_EQ(0, drop) << at << ": a head has no drop";
            EXPECT_TRUE(least_cover_met) << at << ": a head lies as high as the cover allows";
            continue;
        }
        // Starts at infinity so that the first inflow replaces it. An arriving crown is that
        // line's downstream invert, column 13, plus its diameter, column 4; for M1 the lower of
        // those of A3 and B3 counts.
        double lowest_crown = INFINITY;
        for (const std::size_t j : EXAMPLE_INFLOWS[k - 1]) {
            lowest_crown = std::min(lowest_crown, number(table[j][13]) + number(table[j][4]));
        }
        // With no drop this says that the crown of the pipe is level with the lowest one arriving;
        // otherwise the drop is the whole distance between the two. The tolerance is wider because
        // two inverts and the drop are each rounded.
        EXPECT_NEAR(invert_up + diameter + drop, lowest_crown, 2 * MILLIMETRE) << at;
        if (drop > 0) {
            EXPECT_TRUE(least_cover_met) << at << ": a drop only where the cover asks";
        }
    }
}

// One way of choosing the design: either options on the command line with nothing piped in, or a
// file of typed answers. A null answers_mode pipes in empty input, and a null cover leaves --cover
// out.
struct Answering {
    const char* name;
    std::vector<std::string> arguments;
    const char* answers_mode;     // the example's answers piped in, or none
    const char* cover = nullptr;  // --cover, or the default 1 m
};

// GoogleTest finds this by the type of its argument and prints the name of the case in place of
// the raw bytes of the struct.
void PrintTo(const Answering& c, std::ostream* out) { *out << c.name; }

// Instantiated below under the prefix Ways, so its suite is called Ways/LevelsOfTheExample and the
// plain TESTs further down can use the bare name.
class LevelsOfTheExample : public ::testing::TestWithParam<Answering> {};

// The same run without --levels makes every file but the table byte for
// byte, and the table's first columns.
TEST_P(LevelsOfTheExample, ChangeNoDesignValueAndFollowTheirRules) {
    const Answering& c = GetParam();
    const std::string answers = c.answers_mode ? example_answers(c.answers_mode) : "";
    // --csv goes to both runs, since the table of the plain run is what the design columns are
    // compared with. --levels and --cover go to the second run alone.
    std::vector<std::string> plain_arguments = c.arguments;
    plain_arguments.push_back("--csv");
    std::vector<std::string> arguments = plain_arguments;
    for (const char* argument : {"--levels", LEVELS}) arguments.push_back(argument);
    if (c.cover) arguments.insert(arguments.end(), {"--cover", c.cover});

    const auto plain = run_program(std::string("levels_plain_") + c.name, example_files(), answers,
                                   plain_arguments);
    const auto run =
        run_program(std::string("levels_") + c.name, example_files(), answers, arguments);
    ASSERT_EQ(0, plain.exit_status) << plain.errors;
    ASSERT_EQ(0, run.exit_status) << run.errors;
    EXPECT_EQ(plain.console, run.console);
    auto files = run.files();
    auto plain_files = plain.files();
    const std::string table_name = std::string(STEM) + ".csv";
    const auto table = plain_csv(files[table_name]);
    const auto plain_table = plain_csv(plain_files[table_name]);
    // The table is the one file meant to differ, so it is taken out of both maps. What remains is
    // compared whole, names and bytes, which also catches a file that just one of the runs wrote.
    files.erase(table_name);
    plain_files.erase(table_name);
    EXPECT_EQ(plain_files, files);

    ASSERT_EQ(plain_table.size(), table.size());
    // Starts at the header row, so the names of the design columns are held fixed along with their
    // values.
    for (std::size_t r = 0; r < table.size(); ++r) {
        ASSERT_EQ(DESIGN_COLUMNS + LEVELS_COLUMNS, table[r].size());
        EXPECT_EQ(plain_table[r],
                  std::vector<std::string>(table[r].begin(), table[r].begin() + DESIGN_COLUMNS));
    }
    EXPECT_EQ((std::vector<std::string>{"ground_up_m", "ground_down_m", "invert_up_m",
                                        "invert_down_m", "cover_up_m", "cover_down_m", "drop_m"}),
              std::vector<std::string>(table[0].begin() + DESIGN_COLUMNS, table[0].end()));
    // Standard error adds, after the design, a warning for each drop above
    // 0.5 m (the steep fall of B2 shows one) and each invert deeper than 5 m
    // below the ground (B2's, under a cover of 1.2 m).
    ASSERT_EQ(0u, run.errors.rfind(plain.errors, 0)) << run.errors;
    std::vector<std::string> told;
    std::istringstream added(run.errors.substr(plain.errors.size()));
    for (std::string line; std::getline(added, line);) {
        if (line.ends_with('\r')) line.pop_back();  // the line end of Windows
        told.push_back(line);
    }
    std::size_t next = 0;
    // Hands out the added lines one by one. Once they run out it gives an empty string, so a
    // missing warning shows as a failed comparison and not as a read past the end.
    const auto next_told = [&]() { return next < told.size() ? told[next++] : std::string(); };
    // The warnings are expected in the order of the table and, within a line, the drop before the
    // depth. Another order in the program would fail here even with the same texts.
    for (std::size_t r = 1; r < table.size(); ++r) {
        // Kept as text because the warning has to show the drop with the same three decimals as
        // the table.
        const std::string& drop = table[r][DESIGN_COLUMNS + 6];
        const std::string line = "stormsewer: warning: line " + table[r][0] + ": ";
        if (number(drop) > 0.5) {
            EXPECT_EQ(line + "a drop of " + drop + " m at its upstream end, above 0.5 m",
                      next_told());
        }
        // The depth is from the ground to the invert, so it is the cover plus the diameter: under
        // a cover of 1.2 m a pipe of 0.5 m has its invert 1.7 m down.
        const double up = number(table[r][DESIGN_COLUMNS]) - number(table[r][DESIGN_COLUMNS + 2]);
        const double down =
            number(table[r][DESIGN_COLUMNS + 1]) - number(table[r][DESIGN_COLUMNS + 3]);
        if (std::max(up, down) > 5) {
            const std::string warning = next_told();
            // The deeper end is the one named, and equal depths name the upstream end.
            const std::string start =
                line + "the invert at its " + (down > up ? "downstream" : "upstream") + " end is ";
            const std::string end = " m below the ground, deeper than 5 m (--max-depth)";
            // An ASSERT, because the number is cut out between start and end below, and those
            // lengths mean something only if both are there.
            ASSERT_TRUE(warning.starts_with(start) && warning.ends_with(end)) << warning;
            // To the millimetre, from levels the table gives to the millimetre.
            EXPECT_NEAR(
                std::max(up, down),
                number(warning.substr(start.size(), warning.size() - start.size() - end.size())),
                0.0015);
        }
    }
    // At least one warning must have been matched, or the loop could pass without testing any. The
    // next line then requires that no added line is left over.
    EXPECT_NE(0u, next);
    EXPECT_EQ(told.size(), next) << run.errors;
    expect_levels_follow_their_rules(table, c.cover ? number(c.cover) : 1.0, c.name);
}

// The typed cases give no option for the reference variable and choose it by the piped answers.
// The last case adds --record and a cover of 1.2 m. The names become parts of test names, so they
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ways, LevelsOfTheExample,
                         ::testing::Values(Answering{"speed", {"--speed", "1"}, nullptr},
                                           Answering{"shear", {"--shear", "2.5"}, nullptr},
                                           Answering{"slope", {"--slope", "0.004"}, nullptr},
                                           Answering{"typed_speed", {}, "1"},
                                           Answering{"typed_shear", {}, "2"},
                                           Answering{"typed_slope", {}, "3"},
                                           Answering{"recorded", {"--record"}, "1", "1.2"}),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// The shipped ground holds a rising stretch (A2) and a steep fall (B2): the
// cover rule shows at the one and a drop at the other.
TEST(LevelsOfTheExample, TheShippedGroundShowsBothRules) {
    const auto run = run_program("levels_shipped", example_files(), "",
                                 {"--speed", "1", "--csv", "--levels", LEVELS});
    ASSERT_EQ(0, run.exit_status) << run.errors;
    const auto table = plain_csv(run.file(std::string(STEM) + ".csv"));
    ASSERT_EQ(9u, table.size());
    const auto& a2 = table[2];
    const auto& b2 = table[5];
    ASSERT_EQ("A2", a2[0]);
    ASSERT_EQ("B2", b2[0]);
    EXPECT_GT(number(a2[11]), number(a2[10])) << "the ground rises along A2";
    // Along A2 the ground rises while the pipe falls, so the cover grows downstream and the
    // upstream end is the one that binds. Compared as text, it must be exactly the default of 1 m.
    EXPECT_EQ("1.000", a2[14]) << "the least cover at A2's upstream end";
    EXPECT_GT(number(a2[15]), 1.0);
    // B2 is the reverse: the ground falls faster than the pipe, the cover shrinks downstream, and
    // keeping it at the lower end pushes the whole pipe down, which opens the drop at its head.
    EXPECT_GT(number(b2[16]), 1.0) << "a drop at the head of the steep fall";
    EXPECT_EQ("1.000", b2[15]) << "the least cover at B2's downstream end";
}

// A larger cover lays every pipe that much deeper where nothing else binds.
TEST(LevelsOfTheExample, ALargerCoverLaysDeeper) {
    const std::vector<std::string> arguments = {"--speed", "1", "--csv", "--levels", LEVELS};
    std::vector<std::string> deeper = arguments;
    deeper.insert(deeper.end(), {"--cover", "1.5"});
    const auto run = run_program("levels_cover_1", example_files(), "", arguments);
    const auto deep = run_program("levels_cover_15", example_files(), "", deeper);
    ASSERT_EQ(0, run.exit_status) << run.errors;
    ASSERT_EQ(0, deep.exit_status) << deep.errors;
    const auto table = plain_csv(run.file(std::string(STEM) + ".csv"));
    const auto deep_table = plain_csv(deep.file(std::string(STEM) + ".csv"));
    expect_levels_follow_their_rules(deep_table, 1.5, "cover 1.5");
    for (std::size_t k = 1; k < table.size(); ++k) {
        // 0.5 is 1.5 less the default cover of 1. The heads sink by that much, and each later pipe
        // follows either a crown that sank as far or the cover itself, so the shift is the same in
        // every row.
        EXPECT_NEAR(number(table[k][12]) - 0.5, number(deep_table[k][12]), MILLIMETRE)
            << table[k][0];
    }
}

// A run resumed from the first half of the typed answers, the rest piped.
TEST(LevelsOfTheExample, AResumedRunLaysTheSamePipes) {
    const std::string answers = example_answers("1");
    std::size_t half = answers.size() / 2;
    // Moves the cut to just after the next line end, so that no answer is split between the file
    // and the piped input.
    half = answers.find('\n', half) + 1;
    auto files = example_files();
    files["first_half.txt"] = answers.substr(0, half);
    const auto typed =
        run_program("levels_typed_whole", example_files(), answers, {"--csv", "--levels", LEVELS});
    const auto resumed = run_program("levels_resumed", files, answers.substr(half),
                                     {"--resume", "first_half.txt", "--csv", "--levels", LEVELS});
    ASSERT_EQ(0, typed.exit_status) << typed.errors;
    ASSERT_EQ(0, resumed.exit_status) << resumed.errors;
    // The table and the report must agree to the byte. The consoles are left out of the
    // comparison, as the two runs were not given their answers in the same way.
    EXPECT_EQ(typed.file(std::string(STEM) + ".csv"), resumed.file(std::string(STEM) + ".csv"));
    EXPECT_EQ(typed.file(std::string(STEM) + ".txt"), resumed.file(std::string(STEM) + ".txt"));
}

// --slope terrain: each line at the fall of its ground, at least the least
// slope; its answers replay through the plain program, byte for byte.
TEST(TerrainSlope, EachLineAtTheFallOfItsGroundAndItsAnswersReplay) {
    const struct {
        const char* name;
        std::vector<std::string> more;
        // A float, like the slope expected below: widened to double for the comparison and
        // narrowed again, it comes back as the same value.
        float least;
    } cases[] = {{"default", {}, 0.001f}, {"least", {"--min-slope", "0.005"}, 0.005f}};
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--slope", "terrain", "--levels", LEVELS, "--csv"};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        const auto run =
            run_program(std::string("terrain_") + c.name, example_files(), "", arguments);
        ASSERT_EQ(0, run.exit_status) << run.errors;
        const auto table = plain_csv(run.file(std::string(STEM) + ".csv"));
        const auto ground = plain_csv(shipped(LEVELS));
        ASSERT_EQ(9u, table.size());
        for (std::size_t k = 1; k < table.size(); ++k) {
            // The fall is the ground's descent over the length of the line. It is negative where
            // the ground rises, as along A2, and the least slope then takes its place.
            const double fall = (number(ground[k][1]) - number(ground[k][2])) / number(table[k][2]);
            // Computed in double and narrowed to float once, at the end. The text is compared
            // exactly, so a rounding at another step could change the last digits.
            const float expected = static_cast<float>(std::max<double>(c.least, fall));
            EXPECT_EQ(stormsewer::shortest_decimal(expected), table[k][8]) << c.name << table[k][0];
        }
        expect_levels_follow_their_rules(table, 1.0, c.name);

        // The answers are expected although --record was not given.
        const std::string answers = run.file(std::string("answers_from_A1_to_M2.txt"));
        // Neither a levels file nor any option here: the slopes must reach the replay through the
        // answers alone. It makes no CSV, so the console, the report and the system file are what
        // is compared.
        const auto replay =
            run_program(std::string("terrain_replay_") + c.name, example_files(false), answers);
        ASSERT_EQ(0, replay.exit_status) << replay.errors;
        EXPECT_EQ(run.console, replay.console) << c.name;
        EXPECT_EQ(run.file(std::string(STEM) + ".txt"), replay.file(std::string(STEM) + ".txt"));
        EXPECT_EQ(run.file("input_system_from_A1_to_M2.dat"),
                  replay.file("input_system_from_A1_to_M2.dat"));
    }
}

// This and GOOD_ROWS must stay above LEVELS_FILE_CASES, which is built from them at start-up in
// the order of definition.
const std::string HEADER = "label,ground_up_m,ground_down_m\r\n";
const std::string GOOD_ROWS =
    "A1,112.60,112.30\r\nA2,112.30,112.75\r\nA3,112.75,112.10\r\nB1,116.80,116.40\r\n"
    "B2,116.40,113.20\r\nB3,113.20,112.10\r\nM1,112.10,111.50\r\nM2,111.50,110.90\r\n";

// Each message starts with the line of the file and a colon. The test puts the program's prefix
// before it and, for check, the word error after the line number.
struct LevelsFileCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> messages;  // after "FILE:"
};

void PrintTo(const LevelsFileCase& c, std::ostream* out) { *out << c.name; }

// Works on its own copy and changes the first occurrence alone. The text sought must be present,
// since replace throws out_of_range when find gives npos.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

const LevelsFileCase LEVELS_FILE_CASES[] = {
    {"Empty",
     "",
     {"1: the file is empty: the first line must be the header "
      "label,ground_up_m,ground_down_m"}},
    {"NoHeader",
     GOOD_ROWS,
     {"1: the first line must be the header label,ground_up_m,ground_down_m"}},
    {"RowMissing",
     HEADER + replaced(GOOD_ROWS, "B2,116.40,113.20\r\n", ""),
     {"6: the label \"B3\" is not that of line 5 (B2): one row a line, in the order of the system "
      "file"}},
    {"LastRowMissing",
     HEADER + replaced(GOOD_ROWS, "M2,111.50,110.90\r\n", ""),
     {"9: no row for line 8 (M2): the system has 8 lines, the file 7 rows"}},
    {"RowExtra",
     HEADER + GOOD_ROWS + "M3,110.90,110.50\r\n",
     {"10: a row too many: the system has 8 lines, the last M2"}},
    {"AnotherLabel",
     HEADER + replaced(GOOD_ROWS, "A3,", "A4,"),
     {"4: the label \"A4\" is not that of line 3 (A3): one row a line, in the order of the system "
      "file"}},
    {"NotNumbers",
     HEADER + replaced(replaced(GOOD_ROWS, "116.80", "high"), "111.50,110.90", "111.50,"),
     {"5: ground_up_m of B1 \"high\" is not a number", "9: ground_down_m of M2 is empty"}},
    {"DecimalComma",
     HEADER + replaced(GOOD_ROWS, "113.20,112.10", "113,20,112,10"),
     {"7: 5 fields, not 3 (label,ground_up_m,ground_down_m): a decimal comma splits a number in "
      "two; write a decimal point"}},
    {"QuotedDecimalComma",
     HEADER + replaced(GOOD_ROWS, "112.10,111.50", "\"112,10\",111.50"),
     {"8: ground_up_m of M1 \"112,10\" has a decimal comma; write a decimal point"}},
};

class LevelsFileError : public ::testing::TestWithParam<LevelsFileCase> {};

// The run stops before the menu with every problem on standard error, and
// leaves nothing beside its inputs; `check --levels` says the same, as errors.
TEST_P(LevelsFileError, AtItsLineWithNothingWritten) {
    const LevelsFileCase& c = GetParam();
    auto files = example_files(false);
    files["levels.csv"] = c.bytes;
    std::string expected_errors;
    std::string expected_check;
    for (const std::string& message : c.messages) {
        expected_errors += "stormsewer: levels.csv:" + message + "\n";
        // check says which it is: "LINE: error: message".
        const std::size_t after_line = message.find(": ") + 2;
        expected_check += "levels.csv:" + message.substr(0, after_line) +
                          "error: " + message.substr(after_line) + "\n";
    }
    // By the menu, by options that ask for every kind of output, and with slopes taken from the
    // levels themselves. The typed answers are piped in each time, so a run that failed to stop
    // would have what it needs to go on.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--levels", "levels.csv"},
             {"--speed", "1", "--csv", "--plot", "--levels", "levels.csv"},
             {"--slope", "terrain", "--levels", "levels.csv"}}) {
        const auto run = run_program(std::string("levels_error_") + c.name, files,
                                     example_answers("1"), arguments);
        EXPECT_EQ(1, run.exit_status) << arguments[0];
        std::string errors = run.errors;
        // Carriage returns are dropped so that the line ends of Windows compare equal.
        std::erase(errors, '\r');
        EXPECT_EQ(expected_errors, errors) << arguments[0];
        EXPECT_EQ(std::string::npos, run.console.find("Check the reference variable"))
            << "stopped before the menu";
        EXPECT_EQ(files.size(), run.files().size()) << "nothing written beside the inputs";
    }
    const auto check = run_program(std::string("levels_check_") + c.name, files, "",
                                   {"check", "--levels", "levels.csv"});
    EXPECT_EQ(1, check.exit_status);
    // check tells its findings on standard output, where the run above used standard error.
    EXPECT_EQ(expected_check, check.console);
}

INSTANTIATE_TEST_SUITE_P(Files, LevelsFileError, ::testing::ValuesIn(LEVELS_FILE_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(LevelsFileError, AFileThatCannotBeReadIsNamed) {
    const auto run = run_program("levels_missing", example_files(false), example_answers("1"),
                                 {"--levels", "missing.csv"});
    EXPECT_EQ(1, run.exit_status);
    // Just the start of the message is compared; the reason that follows the last colon is left
    // open. Having no line to point at, it names the file alone.
    EXPECT_EQ(0u, run.errors.find("stormsewer: missing.csv: cannot be read: ")) << run.errors;
    EXPECT_EQ(2u, run.files().size());
    const auto check = run_program("levels_check_missing", example_files(false), "",
                                   {"check", "--levels", "missing.csv"});
    EXPECT_EQ(1, check.exit_status);
    EXPECT_EQ(0u, check.console.find("missing.csv: error: cannot be read: ")) << check.console;
}

// The shipped example and its ground: nothing to say.
TEST(CheckNetwork, TheShippedExampleAndItsGroundAreClean) {
    const auto check =
        run_program("check_levels_shipped", example_files(), "", {"check", "--levels", LEVELS});
    EXPECT_EQ(0, check.exit_status) << check.console;
    EXPECT_EQ("", check.console);
    EXPECT_EQ("", check.errors);
}

// Kinds that leave a branch without an outfall of its own, and an INT line
// after a MAIN line that gathered another branch: warnings, status 0.
TEST(CheckNetwork, WarnsOfOutfallsAndOfSurfacesThatDoNotAddUp) {
    // Each line has 10000 m2, or 1 ha, of its own. The kind in the last field makes A1 and B1
    // start a branch and A2 and B2 continue one, so both branches are left with an end.
    SystemFile two_outfalls;
    two_outfalls.lines = {{"A1", "10000", "100", "0.5", "0"},
                          {"A2", "10000", "100", "0.5", "1"},
                          {"B1", "10000", "100", "0.5", "0"},
                          {"B2", "10000", "100", "0.5", "1"}};
    SystemFile not_a_tree = two_outfalls;
    // M1 gathers A2 and B2, which removes the warning of two outfalls, and totals 1 + 2 + 2 = 5
    // ha. C1 after it would need 1 + 5 = 6 ha to add up, and the 4 ha in the expected message is
    // what gives the kinds away.
    not_a_tree.lines.push_back({"M1", "10000", "100", "0.5", "2"});
    not_a_tree.lines.push_back({"C1", "10000", "100", "0.5", "1"});
    const struct {
        const char* name;
        SystemFile system;
        std::string out;
    } cases[] = {
        {"two outfalls", two_outfalls,
         "input_system.dat:16: warning: the lines end at 2 outfalls, not one: no later line "
         "gathers A2 and B2\n"},
        {"not a tree", not_a_tree,
         "input_system.dat:36: warning: S tot. of C1 (4 ha) is not its own surface (1 ha) plus "
         "the S tot. of M1, which flows into it (5 ha): the kinds do not describe a tree\n"},
    };
    for (const auto& c : cases) {
        const auto check = run_program(std::string("check_network_") + c.name,
                                       {{"input_system.dat", c.system.text()},
                                        {"circular_duct.dat", shipped("circular_duct.dat")}},
                                       "", {"check"});
        // Warnings leave the status at 0, unlike the errors of a levels file, which make it 1.
        EXPECT_EQ(0, check.exit_status) << c.name;
        EXPECT_EQ(c.out, check.console) << c.name;
        // A design run does not tell them: they are the check's.
        const auto run = run_program(std::string("run_network_") + c.name,
                                     {{"input_system.dat", c.system.text()},
                                      {"circular_duct.dat", shipped("circular_duct.dat")}},
                                     "", {"--speed", "1"});
        EXPECT_EQ(0, run.exit_status) << c.name << run.errors;
        EXPECT_EQ("", run.errors) << c.name;
    }
}

}  // namespace
