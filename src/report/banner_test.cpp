/*
 * Compares the bytes write_banner leaves pending in a memory channel with the eight shared lines,
 * each ended by CR LF, plus the requested blank lines, then measures the title block.
 */
#include "report/banner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/banner_lines.h"

namespace stormsewer {
namespace {

using testing_support::BANNER_LINES;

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
        for (int i = 0; i < c.blank_lines; ++i) expected.push_back(" ");
        EXPECT_EQ(crlf_lines(expected), channel.pending) << c.blank_lines << " blank lines";
        // The last line was ended as well, so the column is back at 0 whatever the width.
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
        start = end + 2;
    }
}

}  // namespace
}  // namespace stormsewer
