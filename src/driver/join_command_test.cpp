/*
 * Tests joining in memory: small systems are built as structs of text, written out in the file
 * layout and handed to joined_system, whose text, refusals and warnings are then compared. Two
 * branches serve throughout, equal in their parameters but written in different styles, so a plain
 * join of them succeeds. Tests of warnings and refusals change one field of a branch or repeat a
 * branch. Joined texts are also read back through check_system_text, the checker for system files,
 * to show that records survive and no error is left.
 */
#include "driver/join_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/system_check.h"

namespace stormsewer {
namespace {

// The fields are text, not numbers, so that a test controls the exact notation, even a malformed
// one. Each becomes one line of the file; label_line is that whole line, with whatever follows the
// label.
struct Record {
    std::string label_line, surface, length, phi, kind;
};

// The defaults are parameters that both branches agree on, so a test changes only what it is
// about.
struct System {
    std::string title = "Branch";
    std::string ks = "80", a = "50", n = "0.4", variability = "1", v0 = "40", tolerance = "0.1";
    std::vector<Record> records;
    std::string line_end = "\r\n";

    std::string text() const {
        const std::string& e = line_end;
        std::string t = title + e + "second title" + e;
        t += ks + ", KS" + e + a + ", a" + e + n + ", n" + e + variability + ", variability" + e;
        t += v0 + ", v0" + e + tolerance + ", MIN" + e;
        t += std::to_string(records.size()) + ", number of lines" + e + "Lines of " + title + e;
        for (const Record& r : records) {
            t += r.label_line + e + r.surface + ", surface" + e + r.length + ", length" + e +
                 r.phi + ", PHI" + e + r.kind + ", kind" + e;
        }
        return t;
    }
};

System branch_a() {
    System s;
    s.title = "Branch A";
    s.records = {{"A1, head", "18500", "140", "0.65", "0"},
                 {"A2,   along the school", "12000", "110", "0.55", "1"}};
    return s;
}

// Written in another style: LF line ends, the same values in other notations.
System branch_b() {
    // Parameters are compared as values after reading: "8e1" equals the 80 of branch_a and "1d-1"
    // its 0.1, with D accepted as an exponent letter. Were they compared as text, this branch
    // would be refused.
    System s;
    s.title = "Branch B";
    s.records = {{"B1,head", "9.8E3", "95.", ".75", "0"},
                 {"M1, main", "7200", "2.1D2", "0.7", "2"}};
    s.ks = "8e1";
    s.tolerance = "1d-1";
    s.line_end = "\n";
    return s;
}

// Inputs are named by position, s1.dat, s2.dat and so on, and these names appear in refusals.
// "out.dat" only labels the warnings about the joined text; joined_system returns that text and
// leaves writing to run_join.
std::string joined(const std::vector<System>& systems, std::vector<std::string>& refusals,
                   std::vector<std::string>& warnings) {
    std::vector<JoinInput> inputs;
    for (std::size_t i = 0; i < systems.size(); ++i) {
        inputs.push_back({"s" + std::to_string(i + 1) + ".dat", systems[i].text()});
    }
    return joined_system(inputs, "out.dat", refusals, warnings);
}

// The head comes from the first system with the count replaced, 2 + 2 = 4, and the second system's
// head is dropped. Line ends become CR LF, but the numbers keep their spelling, such as "2.1D2"
// and ".75", since records are copied and not formatted again.
TEST(JoinedSystem, HoldsTheHeadOfTheFirstAndEveryRecordAsItStands) {
    std::vector<std::string> refusals, warnings;
    const std::string text = joined({branch_a(), branch_b()}, refusals, warnings);
    ASSERT_TRUE(refusals.empty()) << refusals.front();
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(
        "Branch A\r\nsecond title\r\n80, KS\r\n50, a\r\n0.4, n\r\n1, variability\r\n"
        "40, v0\r\n0.1, MIN\r\n4, number of lines\r\nLines of Branch A\r\n"
        "A1, head\r\n18500, surface\r\n140, length\r\n0.65, PHI\r\n0, kind\r\n"
        "A2,   along the school\r\n12000, surface\r\n110, length\r\n0.55, PHI\r\n1, kind\r\n"
        "B1,head\r\n9.8E3, surface\r\n95., length\r\n.75, PHI\r\n0, kind\r\n"
        "M1, main\r\n7200, surface\r\n2.1D2, length\r\n0.7, PHI\r\n2, kind\r\n",
        text);
}

// The joined file read back gives the records of the inputs, value for value.
TEST(JoinedSystem, ReadsBackAsTheRecordsOfTheInputs) {
    std::vector<std::string> refusals, warnings;
    const std::vector<System> systems = {branch_a(), branch_b()};
    const std::string text = joined(systems, refusals, warnings);
    ASSERT_TRUE(refusals.empty()) << refusals.front();
    const SystemCheck back = check_system_text(text);
    ASSERT_TRUE(back.problems.empty()) << back.problems.front().message;
    // The expected records come from checking each input alone, in join order. Both sides go
    // through the same reader, so the values must match exactly.
    std::vector<CheckedRecord> expected;
    for (const System& system : systems) {
        for (const CheckedRecord& record : check_system_text(system.text()).records)
            expected.push_back(record);
    }
    ASSERT_EQ(expected.size(), back.records.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(expected[k].record.label, back.records[k].record.label);
        EXPECT_EQ(expected[k].record.surface_ha, back.records[k].record.surface_ha);
        EXPECT_EQ(expected[k].record.length_m, back.records[k].record.length_m);
        EXPECT_EQ(expected[k].record.phi, back.records[k].record.phi);
        EXPECT_EQ(expected[k].record.kind, back.records[k].record.kind);
    }
    // N is read as a single, hence the float; four is the sum of both files.
    EXPECT_EQ(4.0f, back.parameters.line_count);
}

TEST(JoinedSystem, WarnsAsACheckOfTheJoinedFileDoes) {
    // The same file twice: every label of the second is one of the first,
    // and the network of the joined file is not the inputs' own.
    std::vector<std::string> refusals, warnings;
    // The records run A1, A2, B1, M1, A1, A2. Warnings do not stop the join: the text is returned
    // and `refusals` stays empty. The order of the expected messages matters too, as whole vectors
    // are compared.
    const std::string text = joined({branch_a(), branch_b(), branch_a()}, refusals, warnings);
    EXPECT_TRUE(refusals.empty());
    EXPECT_FALSE(text.empty());
    EXPECT_EQ((std::vector<std::string>{"out.dat:31: warning: the label \"A1\" of record 5 is "
                                        "already the label of record 1 (line 11)",
                                        "out.dat:36: warning: the label \"A2\" of record 6 is "
                                        "already the label of record 2 (line 16)",
                                        // The branch joined after M1 flows into no line.
                                        "out.dat:26: warning: the lines end at 2 outfalls, not "
                                        "one: no later line gathers M1 and A2"}),
              warnings);

    // A warning of an input is joined with its record, and told where the
    // joined file holds it.
    System blank = branch_b();
    blank.records[1].label_line = "M1 , main";
    std::vector<std::string> blank_warnings;
    const std::string joined_blank = joined({branch_a(), blank}, refusals, blank_warnings);
    EXPECT_TRUE(refusals.empty());
    EXPECT_NE(joined_blank.find("\r\nM1 , main\r\n"), std::string::npos);
    ASSERT_EQ(1u, blank_warnings.size());
    // rfind with position 0 matches only at the start, so this pins the beginning of the message
    // and leaves the rest free.
    EXPECT_EQ(0u, blank_warnings[0].rfind("out.dat:26: warning: the label \"M1 \" of record 4 "
                                          "ends with a blank",
                                          0))
        << blank_warnings[0];

    // Whatever the join warns of, a check of what it wrote finds no error.
    for (const std::string& written : {text, joined_blank}) {
        EXPECT_FALSE(holds_an_error(check_system_text(written).problems));
    }
}

// `name` becomes part of the test's name, so it must be unique among the cases and hold only
// letters, digits or underscores.
struct RefusalCase {
    const char* name;
    System second;
    std::string refusal;
};

// The pointer to member picks which parameter to replace, so that each case differs from branch_a
// in that one alone.
System branch_b_with(std::string System::*field, std::string value) {
    System s = branch_b();
    s.*field = std::move(value);
    return s;
}

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// Exactly one refusal is expected: one parameter differs, or the input has an error, and then
// joined_system returns before it compares parameters.
TEST_P(Refusals, NothingJoinedAndTheReasonNamesFileAndParameter) {
    std::vector<std::string> refusals, warnings;
    const std::string text = joined({branch_a(), GetParam().second}, refusals, warnings);
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(1u, refusals.size());
    EXPECT_EQ(GetParam().refusal, refusals[0]);
}

System with_decimal_comma() {
    System s = branch_b();
    s.records[1].phi = "0,7";
    return s;
}

// Refusals show values in their shortest decimal form, not as spelled: the first file is the
// reference and comes last in the message.
INSTANTIATE_TEST_SUITE_P(
    JoinedSystem, Refusals,
    ::testing::Values(
        RefusalCase{"Ks", branch_b_with(&System::ks, "70"), "s2.dat: KS is 70, but 80 in s1.dat"},
        RefusalCase{"A", branch_b_with(&System::a, "50.5"), "s2.dat: a is 50.5, but 50 in s1.dat"},
        RefusalCase{"N", branch_b_with(&System::n, "0.41"), "s2.dat: n is 0.41, but 0.4 in s1.dat"},
        RefusalCase{"Variability", branch_b_with(&System::variability, "0"),
                    "s2.dat: the variability is 0, but 1 in s1.dat"},
        RefusalCase{"V0", branch_b_with(&System::v0, "45"), "s2.dat: v0 is 45, but 40 in s1.dat"},
        // MIN is read in double precision: 0.1 and 0.1000001 differ.
        RefusalCase{"Min", branch_b_with(&System::tolerance, "0.1000001"),
                    "s2.dat: MIN is 0.1000001, but 0.1 in s1.dat"},
        RefusalCase{
            "ProblemInAFile", with_decimal_comma(),
            "s2.dat:19: error: PHI of record 2 (M1) is expected here, but \"0,7\" has a decimal "
            "comma: it reads as 0 and the comma starts the next field; write a decimal "
            "point, and every later field shifts"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace stormsewer
