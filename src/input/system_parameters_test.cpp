/*
 * Checks the path from the text of a system file to the values a design starts from: reading and
 * echoing the header, deriving n' and eps, and judging and converting N. The input comes from
 * memory channels, and the echo is compared with the text pending in a console channel, so no file
 * is needed on disk. Most header cases are small changes to one standard header, which keeps the
 * effect of a single altered line visible. Values are compared for exact equality, so a change of
 * precision or rounding in the reader or the formulas shows up as a failure.
 */
#include "input/system_parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace stormsewer {
namespace {

// Builds expected console text. The last line gets its CR LF too, because the console ends the
// block's last line like the others.
std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The ten header lines of a system file, one line a string.
const std::vector<std::string> STANDARD_HEADER = {
    "Storm sewer of the north quarter",
    "Design of March",
    "70, KS of the pipes",
    "50.5, a of the IFD curve",
    "0.3, n of the IFD curve",
    "1, variability",
    "40, v0",
    "0.001, tolerance",
    "3, number of lines",
    "Lines",
};

// Puts the line end after the last line as well, so text appended to the result starts a new line,
// as "A1, first" does right after the heading.
std::string joined(const std::vector<std::string>& lines, const char* line_end = "\n") {
    std::string text;
    for (const std::string& line : lines) text += line + line_end;
    return text;
}

// Expected values in the order of the value lines. The cases fill it by position, so moving a
// member would silently give their numbers to other parameters. Only the tolerance is a double, as
// in SystemParameters.
struct Parameters {
    float ks, a, n, variability, v0;
    double tolerance;
    float line_count;
};

struct ParametersCase {
    // Becomes the suffix of the test name, so it must be unique in its suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::string file;
    Parameters expected;
    // What the next read after line 10 gives: the file stays open there.
    std::string next_text;
};

class ParameterLines : public testing::TestWithParam<ParametersCase> {};

// Reads the header, compares the seven values, then reads one more text from the same file. That
// last step catches a reader that takes a field too many or too few even when the values
// themselves agree.
TEST_P(ParameterLines, ValuesAndPositionAfterLine10) {
    InputChannel file = memory_input(GetParam().file);
    InputSource source;
    TextChannel console = memory_channel(80);
    SystemParameters parameters;
    read_system_parameters(file, source, console, parameters);

    const Parameters& expected = GetParam().expected;
    EXPECT_EQ(expected.ks, parameters.ks);
    EXPECT_EQ(expected.a, parameters.a);
    EXPECT_EQ(expected.n, parameters.n);
    EXPECT_EQ(expected.variability, parameters.variability);
    EXPECT_EQ(expected.v0, parameters.v0);
    EXPECT_EQ(expected.tolerance, parameters.tolerance);
    EXPECT_EQ(expected.line_count, parameters.line_count);

    // Stops the test here when the file is closed, since the read below would then say nothing
    // about the position.
    ASSERT_TRUE(file.is_open());
    std::string next;
    begin_read(source, file);
    // A text field ends at a comma, so "A1, first" gives "A1".
    read_text(source, next);
    EXPECT_EQ(GetParam().next_text, next);
}

// Works on its own copy, so STANDARD_HEADER stays unchanged for the other cases. The index counts
// from 0 and must lie within the lines: 7 is the tolerance, the eighth line.
std::vector<std::string> with_line(std::vector<std::string> lines, std::size_t index,
                                   std::string line) {
    lines[index] = std::move(line);
    return lines;
}

// In the comma case KS gets 0 from "Design of March", a gets 70, and so on up to N, which gets
// 0.001. The heading read then takes the 3, which leaves "number of lines" as the next text. In
// the missing description case the tolerance takes 3 as its description and N reads "number of
// lines" as 0; the heading is in step again, so "A1" follows.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ParameterLines,
    testing::Values(ParametersCase{"standard_layout",
                                   joined(STANDARD_HEADER) + "A1, first",
                                   {70, 50.5f, 0.3f, 1, 40, 0.001, 3},
                                   "A1"},
                    ParametersCase{"crlf_line_ends",
                                   joined(STANDARD_HEADER, "\r\n") + "A1, first",
                                   {70, 50.5f, 0.3f, 1, 40, 0.001, 3},
                                   "A1"},
                    // The tolerance keeps double precision: 0.1 is not widened from 0.1f.
                    ParametersCase{"tolerance_in_double",
                                   joined(with_line(STANDARD_HEADER, 7, "0.1, MIN")) + "A1,",
                                   {70, 50.5f, 0.3f, 1, 40, 0.1, 3},
                                   "A1"},
                    // A comma and nothing else: an empty description, the next line as usual.
                    ParametersCase{"empty_descriptions",
                                   joined({"T1", "T2", "70,", "50.5,", "0.3,", "1,", "40,",
                                           "0.001,", "3,", "Lines"}) +
                                       "A1,",
                                   {70, 50.5f, 0.3f, 1, 40, 0.001, 3},
                                   "A1"},
                    // Blanks alone may separate a value from its description.
                    ParametersCase{"blank_before_description",
                                   joined({"T1", "T2", "70 KS", "50.5\ta", "0.3  n", "1 v", "40 v0",
                                           "1D-3 MIN", "3 N", "Lines"}) +
                                       "A1,",
                                   {70, 50.5f, 0.3f, 1, 40, 0.001, 3},
                                   "A1"},
                    // A comma in a title splits it into two fields: every value moves
                    // one parameter on, and the title's second line is read as KS.
                    ParametersCase{
                        "comma_in_title_shifts_by_one",
                        joined(with_line(STANDARD_HEADER, 0, "Storm sewer, north quarter")) +
                            "A1, first",
                        {0, 70, 50.5f, 0.3f, 1, 40, 0.001f},
                        "number of lines"},
                    // A value line without its description takes the next line's value
                    // as the description: the tolerance line swallows N.
                    ParametersCase{"missing_description_swallows_next_value",
                                   joined(with_line(STANDARD_HEADER, 7, "0.001")) + "A1, first",
                                   {70, 50.5f, 0.3f, 1, 40, 0.001, 0},
                                   "A1"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// The two title lines are kept as the text fields read them (leading blanks
// dropped, trailing kept), for the drawing of the system; a comma in a title
// still splits it.
TEST(TitleLines, KeptAsRead) {
    // The CR LF case shows that trailing blanks stay in the title while the carriage return does
    // not. The empty file gives two empty titles.
    const struct {
        std::string file;
        std::string first;
        std::string second;
    } cases[] = {
        {joined(STANDARD_HEADER), "Storm sewer of the north quarter", "Design of March"},
        {joined(with_line(STANDARD_HEADER, 1, "  Design of March  "), "\r\n"),
         "Storm sewer of the north quarter", "Design of March  "},
        {joined(with_line(STANDARD_HEADER, 0, "Storm sewer, north quarter")), "Storm sewer",
         "north quarter"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        InputChannel file = memory_input(c.file);
        InputSource source;
        TextChannel console = memory_channel(80);
        SystemParameters parameters;
        read_system_parameters(file, source, console, parameters);
        EXPECT_EQ(c.first, parameters.title_lines[0]) << c.file;
        EXPECT_EQ(c.second, parameters.title_lines[1]) << c.file;
    }
}

// The blank after each "=" comes from the number as it is written, not from the label; the one
// before "m^(1/3)/s" belongs to the unit text. The titles and the heading of the records are not
// echoed.
TEST(DataBlock, EchoesEveryParameterOnTheConsole) {
    InputChannel file = memory_input(joined(STANDARD_HEADER));
    InputSource source;
    TextChannel console = memory_channel(80);
    SystemParameters parameters;
    read_system_parameters(file, source, console, parameters);

    EXPECT_EQ(crlf_lines({
                  "DATA FOR THE SYSTEM",
                  "KS= 70 m^(1/3)/s",
                  "a [mm hour^-n]= 50.5",
                  "n [-]= 0.3",
                  "Variability of precipitation runoff coefficient [0/1]= 1",
                  "First value of v0 [m^3/ha]= 40",
                  "Tolerance value [-]= 0.001",
                  "Numbers of lines to design [-]= 3",
              }),
              console.pending);
}

TEST(DataBlock, FileNotOpenReadsZerosAndEmptyTexts) {
    InputChannel file;  // not open
    InputSource source;
    TextChannel console = memory_channel(80);
    SystemParameters parameters;
    // A value other than the default, so the 0 expected below proves that the read overwrites the
    // field. Each number starts from 0 and is assigned whether or not anything was read.
    parameters.ks = 5;
    read_system_parameters(file, source, console, parameters);

    EXPECT_EQ(0.0f, parameters.ks);
    EXPECT_EQ(0.0f, parameters.line_count);
    EXPECT_EQ(crlf_lines({
                  "DATA FOR THE SYSTEM",
                  "KS= 0 m^(1/3)/s",
                  "a [mm hour^-n]= 0",
                  "n [-]= 0",
                  "Variability of precipitation runoff coefficient [0/1]= 0",
                  "First value of v0 [m^3/ha]= 0",
                  "Tolerance value [-]= 0",
                  "Numbers of lines to design [-]= 0",
              }),
              console.pending);
}

struct DeriveCase {
    const char* name;
    float variability;
    float n;
    float n_eff;
    // The number as the console writes it, with its leading blank but without the line end, which
    // the test adds.
    std::string shown;
};

class DeriveNEff : public testing::TestWithParam<DeriveCase> {};

// The comparison with 1 is exact, so even the next single above 1 leaves n as it is.
TEST_P(DeriveNEff, OnlyVariabilityOneTurnsNIntoFourThirds) {
    SystemParameters parameters;
    parameters.variability = GetParam().variability;
    parameters.n = GetParam().n;
    TextChannel console = memory_channel(80);
    derive_parameters(parameters, console);
    EXPECT_EQ(GetParam().n_eff, parameters.n_eff);
    EXPECT_EQ(GetParam().shown + "\r\n", console.pending);
}

// With n 0.75 the result is exact: 4 x 0.75 / 3 = 1. With 0.7f it has to be rounded to a single,
// and the console shows seven digits of it.
INSTANTIATE_TEST_SUITE_P(
    Variability, DeriveNEff,
    testing::Values(
        // 4 x 0.3f / 3 in double is 0.40000000397..., which rounds to 0.4f.
        DeriveCase{"one", 1, 0.3f, 0.4f, " 0.4"}, DeriveCase{"zero", 0, 0.3f, 0.3f, " 0.3"},
        DeriveCase{"two", 2, 0.3f, 0.3f, " 0.3"}, DeriveCase{"half", 0.5f, 0.3f, 0.3f, " 0.3"},
        DeriveCase{"just_above_one", std::nextafter(1.0f, 2.0f), 0.3f, 0.3f, " 0.3"},
        DeriveCase{"one_with_n_three_quarters", 1, 0.75f, 1.0f, " 1"},
        DeriveCase{"one_with_n_0_7", 1, 0.7f, 0.93333334f, " 0.9333333"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// At n' 0.5 the sum is about 3.94 - 4.105 + 1.5575 = 1.3925. The digits after that come from the
// widened singles; constants written as doubles would miss the expected value.
TEST(DeriveEps, FromTheSingleConstantsWidened) {
    struct Case {
        float n_eff;
        double eps;
    };
    const std::vector<Case> cases = {
        {0.5f, 1.3925000429153442},
        // n' 0: the constant alone, 3.94f widened.
        {0.0f, 3.940000057220459},
        // n' 1: 3.94f - 8.21f + 6.23f, each widened.
        {1.0f, 3.940000057220459 - 8.210000038146973 + 6.230000019073486},
    };
    for (const Case& c : cases) {
        SystemParameters parameters;
        // Variability is left at 0, so n passes unchanged into n' and the case sets n' directly.
        parameters.n = c.n_eff;
        TextChannel console = memory_channel(80);
        derive_parameters(parameters, console);
        EXPECT_EQ(c.eps, parameters.eps) << "n' = " << c.n_eff;
    }
}

// Using n instead of n' would give about 1.737 here, far from the expected 1.3925.
TEST(DeriveEps, UsesNEffNotN) {
    SystemParameters parameters;
    parameters.variability = 1;
    parameters.n = 0.375f;  // n' = 0.5 exactly
    TextChannel console = memory_channel(80);
    derive_parameters(parameters, console);
    EXPECT_EQ(0.5f, parameters.n_eff);
    EXPECT_EQ(1.3925000429153442, parameters.eps);
}

// Infinity is at least 1 and equals its own truncation, so only the finiteness check turns it
// away. 2.5 fails because it truncates to 2, and 0.5 because it is below 1.
TEST(LineCountIsValid, WholeNumbersOfAtLeastOne) {
    struct Case {
        float line_count;
        bool valid;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {0, false},    {-3, false},   {2.5f, false},
        {inf, false},  {-inf, false}, {std::numeric_limits<float>::quiet_NaN(), false},
        {0.5f, false}, {1, true},     {3, true},
        {1e9f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.valid, line_count_is_valid(c.line_count)) << c.line_count;
    }
}

// N beyond every 64-bit count was once converted as it stood, which is
// undefined; it is held to the largest count, and the records run out first.
TEST(RecordsToRead, EveryValidCountConverts) {
    // 16777216 is 2^24, up to which a single holds every whole number. The largest single below
    // 2^64 is 2^64 - 2^40 and must convert without being held; from 2^64 on the result is the
    // largest count, 2^64 - 1.
    struct Case {
        float line_count;
        std::uint64_t records;
    };
    constexpr std::uint64_t LARGEST = std::numeric_limits<std::uint64_t>::max();
    const std::vector<Case> cases = {
        {1, 1},
        {3, 3},
        {1e9f, 1'000'000'000},
        {16777216.0f, 16'777'216},
        // The largest single below 2^64, and 2^64 itself.
        {18446742974197923840.0f, 18'446'742'974'197'923'840u},
        {18446744073709551616.0f, LARGEST},
        {1e30f, LARGEST},
        {std::numeric_limits<float>::max(), LARGEST},
    };
    for (const Case& c : cases) {
        // Keeps the table to counts that pass the validity check, the only ones whose conversion
        // is of interest here. Even the largest single passes, since singles of that size are
        // whole numbers.
        ASSERT_TRUE(line_count_is_valid(c.line_count)) << c.line_count;
        EXPECT_EQ(c.records, records_to_read(c.line_count)) << c.line_count;
    }
}

}  // namespace
}  // namespace stormsewer
