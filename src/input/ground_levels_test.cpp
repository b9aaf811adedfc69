// The levels file read against the lines of a system: rows in order, the
// errors at their lines.
#include "input/ground_levels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stormsewer {
namespace {

LineStorage three_lines() {
    LineStorage storage;
    storage.records = {
        {"A1", 1, 100, 0.5f, EXT}, {"A2 ", 1, 100, 0.5f, INT}, {"M1", 1, 100, 0.5f, MAIN}};
    return storage;
}

const std::string HEADER = "label,ground_up_m,ground_down_m\r\n";

TEST(GroundLevels, RowsReadInTheOrderOfTheLines) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CR LF", HEADER + "A1,102.5,101.8\r\nA2,101.8,102.25\r\nM1,102.25,99\r\n"},
        {"LF, no end after the last row",
         "label,ground_up_m,ground_down_m\nA1,102.5,101.8\nA2,101.8,102.25\nM1,102.25,99"},
        {"blanks at the ends of labels and numbers, a plus, an exponent",
         HEADER + " A1 ,\t102.5 ,1.018e2\r\nA2  ,+101.8,102.25\r\nM1,102.25,99.0\r\n"},
        {"quoted fields, a byte-order mark, empty lines at the end",
         "\xEF\xBB\xBF\"label\",ground_up_m,\"ground_down_m\"\r\n\"A1\",\"102.5\",101.8\r\n"
         "A2,101.8,102.25\r\nM1,102.25,99\r\n\r\n\n"},
    };
    for (const auto& c : cases) {
        const GroundLevelsRead read = read_ground_levels(c.bytes, three_lines());
        // The message is evaluated only when the expectation fails, and then there is at least one
        // problem, so problems[0] exists.
        EXPECT_TRUE(read.problems.empty()) << c.name << ": " << read.problems[0].message;
        // Ends the whole test on a wrong count, since the checks below index three levels.
        ASSERT_EQ(3u, read.levels.size()) << c.name;
        EXPECT_EQ(102.5, read.levels[0].up_m) << c.name;
        // Doubles are compared exactly, so 1.018e2 in the third case must read as the very same
        // value as 101.8.
        EXPECT_EQ(101.8, read.levels[0].down_m) << c.name;
        EXPECT_EQ(101.8, read.levels[1].up_m) << c.name;
        EXPECT_EQ(102.25, read.levels[1].down_m) << c.name;
        EXPECT_EQ(99.0, read.levels[2].down_m) << c.name;
    }
}

// Levels are given for the whole system or not at all: in "a row missing" the rows of A1 and A2
// are good, yet no level comes back.
TEST(GroundLevels, EachProblemAtItsLineAndNoLevels) {
    const struct {
        const char* name;
        std::string bytes;
        std::vector<CheckProblem> problems;
    } cases[] = {
        {"empty file",
         "",
         {{1,
           "the file is empty: the first line must be the header "
           "label,ground_up_m,ground_down_m"}}},
        {"no header",
         "A1,102.5,101.8\r\n",
         {{1, "the first line must be the header label,ground_up_m,ground_down_m"}}},
        {"a row missing",
         HEADER + "A1,1,2\r\nA2,2,3\r\n",
         {{4, "no row for line 3 (M1): the system has 3 lines, the file 2 rows"}}},
        {"rows missing, no end after the last",
         HEADER + "A1,1,2",
         {{3,
           "no row for line 2 (A2 ) and the lines after it: the system has 3 lines, the file "
           "1 row"}}},
        {"a row too many",
         HEADER + "A1,1,2\r\nA2,2,3\r\nM1,3,4\r\nM2,4,5\r\n",
         {{5, "a row too many: the system has 3 lines, the last M1"}}},
        {"another label, and nothing judged after it",
         HEADER + "A1,1,2\r\nM1,x,3\r\nA2,y,4\r\n",
         {{3,
           "the label \"M1\" is not that of line 2 (A2 ): one row a line, in the order of the "
           "system file"}}},
        {"labels compare whole",
         HEADER + "A,1,2\r\n",
         {{2,
           "the label \"A\" is not that of line 1 (A1): one row a line, in the order of the "
           "system file"}}},
        {"not numbers, each told, and the rows go on",
         HEADER + "A1,abc,2\r\nA2,2,\r\nM1,inf,1.5m\r\n",
         {{2, "ground_up_m of A1 \"abc\" is not a number"},
          {3, "ground_down_m of A2  is empty"},
          {4, "ground_up_m of M1 \"inf\" is not a number"},
          {4, "ground_down_m of M1 \"1.5m\" is not a number"}}},
        {"a decimal comma, quoted and not",
         HEADER + "A1,\"101,5\",2\r\nA2,101,5,2\r\nM1,1,2\r\n",
         {{2, "ground_up_m of A1 \"101,5\" has a decimal comma; write a decimal point"},
          {3,
           "4 fields, not 3 (label,ground_up_m,ground_down_m): a decimal comma splits a "
           "number in two; write a decimal point"}}},
        {"too few fields",
         HEADER + "A1,1\r\nA2,2,3\r\nM1,1,2\r\n",
         {{2, "2 fields, not 3 (label,ground_up_m,ground_down_m)"}}},
        {"an empty line between rows",
         HEADER + "A1,1,2\r\n\r\nA2,2,3\r\nM1,1,2\r\n",
         {{3, "an empty line where the row of line 2 (A2 ) is expected"}}},
        {"a quoted field spans a line end: the next row is on the line after",
         HEADER + "\"A1\n\",1,2\r\nA2,x,3\r\nM1,1,2\r\n",
         {{2,
           "the label \"A1\n\" is not that of line 1 (A1): one row a line, in the order of "
           "the system file"}}},
        {"a quote not closed",
         HEADER + "A1,1,2\r\n\"A2,2,3\r\n",
         {{3, "a quoted field is not closed: its closing quote is missing"}}},
        {"text after a closing quote",
         HEADER + "\"A1\"x,1,2\r\n",
         {{2, "a quoted field goes on after its closing quote"}}},
    };
    for (const auto& c : cases) {
        const GroundLevelsRead read = read_ground_levels(c.bytes, three_lines());
        EXPECT_TRUE(read.levels.empty()) << c.name;
        // The count also shows where the judging stops: in "another label" the later x and y are
        // no numbers, yet one problem is expected. A bad number does not stop it: "not numbers"
        // expects four problems from three rows.
        ASSERT_EQ(c.problems.size(), read.problems.size()) << c.name;
        // Compared by position, so problems must come in file order and, within a row, ground_up_m
        // before ground_down_m.
        for (std::size_t i = 0; i < c.problems.size(); ++i) {
            EXPECT_EQ(c.problems[i].line, read.problems[i].line) << c.name;
            // The full wording is compared. In "ground_down_m of A2  is empty" the first of the
            // two blanks belongs to the label.
            EXPECT_EQ(c.problems[i].message, read.problems[i].message) << c.name;
        }
    }
}

}  // namespace
}  // namespace stormsewer
