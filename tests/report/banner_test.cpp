/*
 * Compares the bytes write_banner leaves in a memory channel with an expected text, for several
 * counts of closing lines. That text is built from one list through crlf_lines, so a changed blank
 * or line end fails too. The width test measures the written lines without that list.
 */
#include "report/banner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stormsewer {
namespace {

// The fifth line is 60 blanks and 15 characters of version text, 75 in all; a version of another
// length changes that width.
const std::vector<std::string> BANNER_LINES = {
    std::string(75, '*'),
    "*               PROGRAMMING TO DESIGN A STORM SEWER SYSTEM                *",
    "*                     USING LINEAR RESERVOIR MODEL                        *",
    std::string(75, '*'),
    std::string(60, ' ') + "(Version 0.9.3)",
    " ",
    "  Storm sewer design by the linear reservoir model, free software",
    "  ~~~~~~~~~~~~~~~~~~~~ documentation: README.md ~~~~~~~~~~~~~~~~~~~~",
};

std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

TEST(Banner, EightLinesThenTheClosingBlankLines) {
    struct Case {
        int blank_lines;
        int width;
    };
    // Three closing lines on the console, two in the report, which has no width.
    for (const Case c : {Case{3, 80}, Case{2, 0}, Case{0, 80}}) {
        TextChannel channel = memory_channel(c.width);
        write_banner(channel, c.blank_lines);
        std::vector<std::string> expected = BANNER_LINES;
        // A closing line holds one blank, so each adds three bytes with its CR LF.
        for (int i = 0; i < c.blank_lines; ++i) expected.push_back(" ");
        EXPECT_EQ(crlf_lines(expected), channel.pending) << c.blank_lines << " blank lines";
        EXPECT_EQ(0, channel.column);
    }
}

TEST(Banner, TitleLinesAre75Wide) {
    TextChannel channel = memory_channel(0);
    write_banner(channel, 0);
    std::size_t start = 0;
    for (int line = 1; line <= 5; ++line) {
        const std::size_t end = channel.pending.find("\r\n", start);
        ASSERT_NE(std::string::npos, end);
        EXPECT_EQ(75u, end - start) << "line " << line;
        // Steps over CR LF: the first line ends at 75, the second starts at 77.
        start = end + 2;
    }
}

}  // namespace
}  // namespace stormsewer
