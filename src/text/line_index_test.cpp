#include "text/line_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/field_reader.h"
#include "text/input_channel.h"

namespace stormsewer {
namespace {

struct LineIndexCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // the text of every line
    std::size_t line_at_end;         // the line of the end of the data
};

class LineIndexLines : public testing::TestWithParam<LineIndexCase> {};

TEST_P(LineIndexLines, TextsStartsAndTheLineOfEveryOffset) {
    const LineIndexCase& c = GetParam();
    const LineIndex index(c.bytes);
    ASSERT_EQ(c.lines.size(), index.line_count());
    for (std::size_t line = 1; line <= index.line_count(); ++line) {
        EXPECT_EQ(c.lines[line - 1], index.text_of(line)) << line;
        const std::uint64_t start = index.start_of(line);
        const std::uint64_t next = index.start_of(line + 1);
        // Every byte from a line's start to the next line's start, its line
        // end included, lies on that line.
        for (std::uint64_t offset = start; offset < next && offset < c.bytes.size(); ++offset) {
            EXPECT_EQ(line, index.line_of(offset)) << "offset " << offset;
        }
    }
    EXPECT_EQ(c.line_at_end, index.line_of(c.bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, LineIndexLines,
    testing::Values(LineIndexCase{"Empty", "", {}, 1},
                    LineIndexCase{"LfEnds", "a\nbc\n", {"a", "bc"}, 3},
                    LineIndexCase{"CrLfEnds", "a\r\nbc\r\n", {"a", "bc"}, 3},
                    LineIndexCase{"NoFinalLineEnd", "a\r\nbc", {"a", "bc"}, 2},
                    LineIndexCase{"LoneCrEndsALine", "a\rb\r\n", {"a", "b"}, 3},
                    LineIndexCase{"EmptyLines", "\r\n\r\nx\r\n", {"", "", "x"}, 4},
                    LineIndexCase{"CtrlZEndsTheData", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}, 2}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// The read offset of a channel after each read, looked up in the index of
// the same bytes, gives the line on which the next field stands, a
// pushed-back character included.
TEST(ReadOffset, TellsTheLineOfTheNextField) {
    const std::string bytes = "80, KS\r\n12 34\r\n\"q,x\" rest\r\nlast";
    const LineIndex index(bytes);
    InputChannel channel = memory_input(bytes);
    InputSource source;
    std::string text;
    float number = 0;

    begin_read(source, channel);
    EXPECT_EQ(1u, index.line_of(read_offset(channel)));
    read_single(source, number);
    EXPECT_EQ(1u, index.line_of(read_offset(channel)));  // the description is on line 1
    read_text(source, text);
    EXPECT_EQ(2u, index.line_of(read_offset(channel)));
    read_single(source, number);  // 12, ended at a blank: "3" is pushed back
    EXPECT_EQ(12.0f, number);
    EXPECT_EQ(bytes.find("34"), read_offset(channel));
    read_single(source, number);
    EXPECT_EQ(3u, index.line_of(read_offset(channel)));
    read_text(source, text);  // a quoted text: the blank after it is skipped, "r" pushed back
    EXPECT_EQ("q,x", text);
    EXPECT_EQ(bytes.find("rest"), read_offset(channel));
    read_text(source, text);
    EXPECT_EQ(4u, index.line_of(read_offset(channel)));
}

// A text of many lines, longer than the stretch between the lines the index
// marks, looked up forward, backward and at random: every answer is the one
// of a plain walk over the bytes.
TEST(LineIndexOfManyLines, AnswersAsAWalkOverTheBytesInAnyOrder) {
    const char* const line_ends[] = {"\r\n", "\n", "\r"};
    std::string bytes;
    std::vector<std::uint64_t> starts;
    std::vector<std::string> texts;
    const std::size_t count = LINE_INDEX_STRIDE * 5 + 7;
    for (std::size_t k = 0; k < count; ++k) {
        starts.push_back(bytes.size());
        texts.push_back(k % 11 == 0 ? "" : "line " + std::to_string(k));
        bytes += texts.back();
        if (k + 1 < count) bytes += line_ends[k % 3];
    }
    const LineIndex index(bytes);
    ASSERT_EQ(count, index.line_count());
    const auto line_by_walk = [&](std::uint64_t offset) {
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) -
                                        starts.begin());
    };
    std::vector<std::uint64_t> offsets;
    for (std::uint64_t offset = 0; offset < bytes.size(); ++offset) offsets.push_back(offset);
    std::vector<std::uint64_t> backward(offsets.rbegin(), offsets.rend());
    std::vector<std::uint64_t> shuffled = offsets;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(12345));
    for (const auto* order : {&offsets, &backward, &shuffled}) {
        for (std::uint64_t offset : *order) {
            ASSERT_EQ(line_by_walk(offset), index.line_of(offset)) << "offset " << offset;
        }
    }
    std::vector<std::size_t> lines;
    for (std::size_t line = 1; line <= count; ++line) lines.push_back(line);
    std::shuffle(lines.begin(), lines.end(), std::mt19937(54321));
    for (std::size_t line : lines) {
        ASSERT_EQ(starts[line - 1], index.start_of(line)) << line;
        ASSERT_EQ(texts[line - 1], index.text_of(line)) << line;
    }
    EXPECT_EQ(bytes.size(), index.start_of(count + 1));
    EXPECT_EQ(count, index.line_of(bytes.size()));  // no final line end
}

// Lines of every length, of bytes near CR and LF in value (and above 127),
// with the line ends at every place within a word of eight bytes: the
// texts, the starts and the line of every offset are those of a plain walk.
TEST(LineIndexOfManyLines, FindsEveryLineEndWhereverItStands) {
    const char* const line_ends[] = {"\r\n", "\n", "\r"};
    const char plain[] = {'a',    '\x0b', '\x0c', '\x0e', '\x09',
                          '\x8a', '\x8d', '\xff', '\x80', '\0'};
    std::mt19937 random(8);
    for (int n = 0; n < 200; ++n) {
        std::string bytes;
        std::vector<std::uint64_t> starts;
        std::vector<std::string> texts;
        const std::size_t count = 1 + random() % 150;
        for (std::size_t k = 0; k < count; ++k) {
            std::string text;
            const std::size_t length = random() % 4 == 0 ? random() % 40 : random() % 9;
            for (std::size_t i = 0; i < length; ++i) text += plain[random() % std::size(plain)];
            texts.push_back(text);
        }
        for (std::size_t k = 0; k < count; ++k) {
            starts.push_back(bytes.size());
            bytes += texts[k];
            // A lone CR before an empty line that ends at LF would make one
            // CR LF; an empty last line without a line end is no line.
            const bool last = k + 1 == count;
            std::size_t end = random() % 3;
            if (end == 2 && !last && texts[k + 1].empty()) end = 0;
            if (!last || texts[k].empty() || random() % 2 == 0) bytes += line_ends[end];
        }
        const LineIndex index(bytes);
        ASSERT_EQ(count, index.line_count()) << "case " << n;
        for (std::size_t line = 1; line <= count; ++line) {
            ASSERT_EQ(texts[line - 1], index.text_of(line)) << "case " << n << ", line " << line;
            ASSERT_EQ(starts[line - 1], index.start_of(line)) << "case " << n << ", line " << line;
        }
        for (std::uint64_t offset = 0; offset < bytes.size(); ++offset) {
            const auto line = static_cast<std::size_t>(
                std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
            ASSERT_EQ(line, index.line_of(offset)) << "case " << n << ", offset " << offset;
            // A line's text and the next line's start, asked about the line
            // just looked up, the one after it, or any line (none: 0, the
            // end of the data).
            const std::size_t asked = random() % 3 == 0   ? line + 1
                                      : random() % 2 == 0 ? line
                                                          : random() % (count + 2);
            const LineIndex::TextAndNext both = index.text_and_next(asked);
            const bool held = asked >= 1 && asked <= count;
            ASSERT_EQ(held ? texts[asked - 1] : std::string(), both.text)
                << "case " << n << ", line " << asked;
            ASSERT_EQ(asked < count ? starts[asked] : bytes.size(), both.next_start)
                << "case " << n << ", line " << asked;
        }
    }
}

// Lines all of one length and one line end, so that the end of each line
// the index marks stands at every place within a word of eight bytes, once
// as the word's last line end: the lines looked up backward, each from the
// nearest marked line, are those of a plain walk.
TEST(LineIndexOfManyLines, MarksEveryStrideThLineWhereverItsEndStands) {
    for (const std::string line_end : {"\n", "\r\n", "\r"}) {
        for (std::size_t length = 0; length < 12; ++length) {
            if (length == 0 && line_end == "\r") continue;  // CR CR ... is one line end a CR
            const std::string text(length, 'x');
            const std::size_t count = LINE_INDEX_STRIDE * 4 + 3;
            std::string bytes;
            for (std::size_t k = 0; k < count; ++k) bytes += text + line_end;
            const std::string where =
                "length " + std::to_string(length) + ", end of " + std::to_string(line_end.size());
            const LineIndex index(bytes);
            ASSERT_EQ(count, index.line_count()) << where;
            const std::uint64_t stride = length + line_end.size();
            index.start_of(count);
            for (std::size_t line = count; line >= 1; --line) {
                ASSERT_EQ((line - 1) * stride, index.start_of(line)) << where << ", line " << line;
                ASSERT_EQ(text, index.text_of(line)) << where << ", line " << line;
                ASSERT_EQ(line, index.line_of((line - 1) * stride)) << where << ", line " << line;
            }
        }
    }
}

}  // namespace
}  // namespace stormsewer
