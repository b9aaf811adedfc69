#include "text/input_channel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/console.h"
#include "text/field_reader.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace stormsewer {
namespace {

// Every character next_char hands out, up to the end of the data.
std::vector<int> all_chars(InputChannel& channel) {
    std::vector<int> characters;
    for (int character = next_char(channel); character != -1; character = next_char(channel)) {
        characters.push_back(character);
    }
    return characters;
}

struct TextRuleCase {
    const char* name;
    std::string bytes;
    std::vector<int> characters;
    std::uint64_t position;  // raw bytes consumed once the end is met
};

class TextRules : public testing::TestWithParam<TextRuleCase> {};

TEST_P(TextRules, CharactersAndRawPosition) {
    InputChannel channel = memory_input(GetParam().bytes);
    EXPECT_EQ(GetParam().characters, all_chars(channel));
    EXPECT_EQ(GetParam().position, channel.position);
    EXPECT_TRUE(channel.end_reached);
    // The end stays the end: a byte 26 is never read past.
    EXPECT_EQ(-1, next_char(channel));
    EXPECT_EQ(GetParam().position, channel.position);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, TextRules,
    testing::Values(TextRuleCase{"crlf_arrives_as_lf", "a\r\nb", {'a', '\n', 'b'}, 4},
                    TextRuleCase{"lone_cr_stays_cr", "a\rb", {'a', '\r', 'b'}, 3},
                    TextRuleCase{"cr_at_the_end_stays_cr", "a\r", {'a', '\r'}, 2},
                    TextRuleCase{"cr_then_crlf", "\r\r\n", {'\r', '\n'}, 3},
                    TextRuleCase{"lf_alone", "\n\n", {'\n', '\n'}, 2},
                    TextRuleCase{"byte_26_ends_the_data",
                                 "a\x1a"
                                 "b",
                                 {'a'},
                                 1},
                    TextRuleCase{"cr_before_byte_26", "a\r\x1a\n", {'a', '\r'}, 2},
                    TextRuleCase{"byte_order_mark_is_ordinary",
                                 "\xEF\xBB\xBF"
                                 "1",
                                 {0xEF, 0xBB, 0xBF, '1'},
                                 4},
                    TextRuleCase{"empty", "", {}, 0}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(PushBack, CharactersComeBackBeforeTheData) {
    InputChannel channel = memory_input("xy");
    EXPECT_EQ('x', next_char(channel));
    push_back(channel, 'x');
    EXPECT_EQ('x', next_char(channel));
    EXPECT_EQ('y', next_char(channel));
    EXPECT_EQ(-1, next_char(channel));
    // Pushed back at the end, a character is read again even then.
    push_back(channel, 'y');
    EXPECT_EQ('y', next_char(channel));
    EXPECT_EQ(-1, next_char(channel));
}

TEST(PushBack, HoldsUpToFourCharacters) {
    InputChannel channel = memory_input("");
    for (char character : std::string("abcde")) push_back(channel, character);
    EXPECT_EQ(4, channel.pushed_back_count);
    EXPECT_EQ((std::vector<int>{'d', 'c', 'b', 'a'}), all_chars(channel));
}

// The end-of-file test after the reads a data file is given: `reads` number
// fields are taken one by one.
struct EndOfFileCase {
    const char* name;
    std::string bytes;
    int number_reads;
    bool at_end;
};

class EndOfFile : public testing::TestWithParam<EndOfFileCase> {};

TEST_P(EndOfFile, AfterTheLastExpectedItem) {
    InputChannel channel = memory_input(GetParam().bytes);
    InputSource source;
    for (int read = 0; read < GetParam().number_reads; ++read) {
        begin_read(source, channel);
        float value = 0;
        read_single(source, value);
    }
    EXPECT_EQ(GetParam().at_end, at_end_of_file(channel));
}

INSTANTIATE_TEST_SUITE_P(
    Files, EndOfFile,
    testing::Values(EndOfFileCase{"last_line_with_line_end", "1\r\n2\r\n", 2, true},
                    EndOfFileCase{"last_line_without_line_end", "1\r\n2", 2, true},
                    EndOfFileCase{"lf_line_ends", "1\n2\n", 2, true},
                    EndOfFileCase{"one_more_empty_line", "1\r\n2\r\n\r\n", 2, false},
                    EndOfFileCase{"a_blank_after_the_last_line_end", "1\r\n2\r\n ", 2, false},
                    EndOfFileCase{"one_more_line", "1\r\n2\r\n3\r\n", 2, false},
                    EndOfFileCase{"before_the_last_line", "1\r\n2\r\n", 1, false},
                    // The size counts the byte 26: it is still ahead once 1 is read.
                    EndOfFileCase{"byte_26_not_yet_met", "1\n\x1a", 1, false},
                    EndOfFileCase{"byte_26_met_by_a_read", "1\n\x1a", 2, true},
                    EndOfFileCase{"blank_after_last_item_without_line_end", "1 ", 1, true},
                    EndOfFileCase{"read_past_the_end", "1\r\n", 3, true},
                    EndOfFileCase{"empty_file", "", 0, true}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(EndOfFile, FalseWhileAPushedBackCharacterWaits) {
    // «1 2»: the first number ends at the blank, and the 2 is pushed back.
    InputChannel channel = memory_input("1 2");
    InputSource source;
    begin_read(source, channel);
    float value = 0;
    read_single(source, value);
    ASSERT_EQ(1, channel.pushed_back_count);
    EXPECT_EQ(channel.size, channel.position);
    EXPECT_FALSE(at_end_of_file(channel));
    read_single(source, value);
    EXPECT_EQ(2, value);
    EXPECT_TRUE(at_end_of_file(channel));
}

TEST(EndOfFile, TrueForAChannelThatIsNotOpen) {
    InputChannel never_opened;
    EXPECT_TRUE(at_end_of_file(never_opened));
    InputChannel closed = memory_input("1\r\n2\r\n");
    close_channel(closed);
    EXPECT_FALSE(closed.is_open());
    EXPECT_TRUE(at_end_of_file(closed));
}

// A file of its own under the system's temporary folder, removed afterwards.
class InputFile : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("stormsewer_input_channel_" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path folder_;
};

TEST_F(InputFile, NotesTheWholeSizeAndReadsAsText) {
    const std::string path = write("system.dat", "0.5, KS\r\n7\x1a");
    InputChannel channel;
    open_input(channel, path);
    ASSERT_TRUE(channel.is_open());
    EXPECT_TRUE(channel.has_size);
    EXPECT_EQ(11u, channel.size);
    InputSource source;
    begin_read(source, channel);
    float value = 0;
    std::string text;
    EXPECT_TRUE(read_single(source, value));
    EXPECT_EQ(0.5f, value);
    EXPECT_TRUE(read_text(source, text));
    EXPECT_EQ("KS", text);
    EXPECT_FALSE(at_end_of_file(channel));
    EXPECT_TRUE(read_single(source, value));
    EXPECT_EQ(7, value);
    EXPECT_TRUE(at_end_of_file(channel));
    close_channel(channel);
    EXPECT_FALSE(channel.is_open());
    EXPECT_EQ(nullptr, channel.file);
}

TEST_F(InputFile, CrLfSplitAcrossReadBlocksIsOneLineEnd) {
    // The CR is the last byte of the first 64 KiB block, its LF the first of
    // the next; the two must still arrive as one LF.
    constexpr std::size_t BLOCK = 64 * 1024;
    std::string bytes(BLOCK - 1, 'a');
    bytes += "\r\n5\r\n";
    const std::string path = write("long.dat", bytes);
    InputChannel channel;
    open_input(channel, path);
    ASSERT_TRUE(channel.is_open());
    InputSource source;
    begin_read(source, channel);
    std::string text;
    read_text(source, text);
    EXPECT_EQ(4096u, text.size());
    std::size_t taken = text.size();
    while (taken < BLOCK - 1) {
        read_text(source, text);
        taken += text.size();
    }
    EXPECT_EQ(BLOCK - 1, taken);
    float value = 0;
    EXPECT_TRUE(read_single(source, value));
    EXPECT_EQ(5, value);
    EXPECT_TRUE(at_end_of_file(channel));
    EXPECT_EQ(bytes.size(), channel.position);
    close_channel(channel);
}

// Every character of the channel up to the end of its data.
std::string every_character(InputChannel& channel) {
    std::string characters;
    for (int character = next_char(channel); character >= 0; character = next_char(channel)) {
        characters += static_cast<char>(character);
    }
    return characters;
}

std::string plain_bytes(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>('a' + (i * 7) % 26);
    return bytes;
}

// Files shorter and longer than a block, and those of a whole number of
// blocks, whose last read finds nothing left: every byte, once.
TEST_F(InputFile, ReadsEveryByteOfFilesRoundTheBlockSize) {
    constexpr std::size_t BLOCK = 64 * 1024;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{100}, BLOCK - 1,
                                   BLOCK, BLOCK + 1, 2 * BLOCK, 2 * BLOCK + 3}) {
        SCOPED_TRACE(size);
        const std::string bytes = plain_bytes(size);
        InputChannel channel;
        open_input(channel, write("sized.dat", bytes));
        ASSERT_TRUE(channel.is_open());
        EXPECT_EQ(bytes, every_character(channel));
        EXPECT_EQ(size, channel.position);
        EXPECT_TRUE(at_end_of_file(channel));
        close_channel(channel);
    }
}

// A file read in part before the channel takes it over: the channel reads
// the rest, though it counts its bytes from the start.
TEST_F(InputFile, AFileReadInPartGivesTheRest) {
    const std::string bytes = plain_bytes(70000);
    const std::string path = write("part.dat", bytes);
    std::string reason;
    std::shared_ptr<console::ReadableFile> file = console::open_regular_file(path, reason);
    ASSERT_TRUE(file) << reason;
    char first[1000];
    ASSERT_EQ(sizeof first, console::read_file(*file, first, sizeof first, reason)) << reason;
    InputChannel channel;
    open_input(channel, file);
    ASSERT_TRUE(channel.is_open());
    EXPECT_EQ(bytes.substr(sizeof first), every_character(channel));
    close_channel(channel);
}

TEST_F(InputFile, ChannelStaysNotOpenWhenTheFileCannotBeRead) {
    InputChannel missing;
    open_input(missing, (folder_ / "no_such_file.dat").string());
    EXPECT_FALSE(missing.is_open());

    InputChannel folder;
    open_input(folder, folder_.string());
    EXPECT_FALSE(folder.is_open());
    EXPECT_EQ(nullptr, folder.file);

    InputSource source;
    begin_read(source, missing);
    float value = -1;
    EXPECT_FALSE(read_single(source, value));
    EXPECT_EQ(0, value);
}

TEST_F(InputFile, OpeningAgainStartsAfresh) {
    InputChannel channel;
    open_input(channel, write("first.dat", "1\r\n"));
    InputSource source;
    begin_read(source, channel);
    float value = 0;
    read_single(source, value);
    read_single(source, value);
    EXPECT_TRUE(channel.end_reached);
    open_input(channel, write("second.dat", "8\r\n9"));
    ASSERT_TRUE(channel.is_open());
    EXPECT_FALSE(channel.end_reached);
    EXPECT_EQ(0u, channel.position);
    begin_read(source, channel);
    EXPECT_TRUE(read_single(source, value));
    EXPECT_EQ(8, value);
    close_channel(channel);
}

#ifndef _WIN32
// Piped answers: standard input follows the same text rules as a file.
TEST_F(InputFile, StandardInputIsReadByTheTextRules) {
    const std::string path = write("answers.txt",
                                   "1\r\n2\r3\x1a"
                                   "4\r\n");
    const int saved = ::dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    const int answers = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(answers, 0);
    ASSERT_GE(::dup2(answers, STDIN_FILENO), 0);
    ::close(answers);

    InputChannel channel = standard_input_channel();
    EXPECT_FALSE(channel.has_size);
    const std::vector<int> characters = all_chars(channel);

    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_EQ((std::vector<int>{'1', '\n', '2', '\r', '3'}), characters);
    EXPECT_TRUE(channel.end_reached);
}

// Whether a read of standard input would wait: an answers file and a pipe
// that holds bytes or has ended would not, an empty pipe still open would.
TEST(StandardInputReady, TellsWhetherAReadWouldWait) {
    const int saved = ::dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    auto ready_with_stdin = [](int descriptor) {
        EXPECT_GE(::dup2(descriptor, STDIN_FILENO), 0);
        return console::stdin_ready();
    };
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const bool empty_open = ready_with_stdin(pipe_ends[0]);
    ASSERT_EQ(::write(pipe_ends[1], "1\n", 2), 2);
    const bool holding_bytes = ready_with_stdin(pipe_ends[0]);
    char answer[2];
    ASSERT_EQ(::read(STDIN_FILENO, answer, 2), 2);
    const bool read_out = ready_with_stdin(pipe_ends[0]);
    ::close(pipe_ends[1]);
    const bool ended = ready_with_stdin(pipe_ends[0]);
    const int null_device = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(null_device, 0);
    const bool from_a_file = ready_with_stdin(null_device);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    ::close(pipe_ends[0]);
    ::close(null_device);

    EXPECT_FALSE(empty_open);
    EXPECT_TRUE(holding_bytes);
    EXPECT_FALSE(read_out);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(from_a_file);
}

// Answers piped in that are there already are read on without waiting: the
// part of a line left at the end of a block is joined by the rest of it, a
// pipe whose writer has not written more is left as it is (no wait), an
// ended one is no wait either, and a line longer than the bound is scanned
// as it comes.
TEST(InputAtHand, ReadsOnlyWhatStandardInputHoldsAlready) {
    const int saved = ::dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    ASSERT_GE(::dup2(pipe_ends[0], STDIN_FILENO), 0);
    auto send = [&](std::string_view bytes) {
        ASSERT_EQ(::write(pipe_ends[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    };

    InputChannel channel = standard_input_channel();
    send("1\n2.");
    ASSERT_EQ(next_char(channel), '1');
    ASSERT_EQ(next_char(channel), '\n');
    ASSERT_EQ(next_char(channel), '2');
    // "." is read ahead, the rest of its line not yet written: no wait.
    read_input_at_hand(channel);
    const bool line_before_rest = has_buffered_field(channel);
    send("5\n3\n");
    read_input_at_hand(channel);
    const bool line_after_rest = has_buffered_field(channel);
    std::string taken;
    for (int c = next_char(channel); c != '3'; c = next_char(channel)) {
        taken.push_back(static_cast<char>(c));
    }
    const std::uint64_t position = channel.position;
    ASSERT_EQ(next_char(channel), '\n');
    // Nothing more written, then the pipe ends: neither waits.
    read_input_at_hand(channel);
    ::close(pipe_ends[1]);
    read_input_at_hand(channel);
    const int after_end = next_char(channel);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    ::close(pipe_ends[0]);

    EXPECT_FALSE(line_before_rest);
    EXPECT_TRUE(line_after_rest);
    EXPECT_EQ(taken, ".5\n");
    EXPECT_EQ(position, 7u);
    EXPECT_EQ(after_end, -1);
}

TEST(InputAtHand, StopsAtItsBoundAndLeavesOtherOriginsAlone) {
    const int saved = ::dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    ASSERT_GE(::dup2(pipe_ends[0], STDIN_FILENO), 0);
    // A writer of a line far longer than the bound, with no line end: the
    // read on stops near the bound instead of holding all of it.
    const std::size_t long_line = 1024 * 1024;
    // The writer is a child process: the program it tests runs on one thread.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(pipe_ends[0]);
        const std::string digits(long_line, '7');
        std::size_t sent = 0;
        while (sent < digits.size()) {
            const ssize_t put = ::write(pipe_ends[1], digits.data() + sent, digits.size() - sent);
            if (put <= 0) break;
            sent += static_cast<std::size_t>(put);
        }
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    InputChannel channel = standard_input_channel();
    ASSERT_EQ(next_char(channel), '7');
    // Time for the writer to fill the pipe again after every read.
    for (int round = 0; round < 100; ++round) {
        read_input_at_hand(channel);
        ::usleep(1000);
    }
    const std::size_t held = channel.buffer.size() - channel.buffer_position;
    std::size_t rest = 0;
    while (next_char(channel) == '7') ++rest;
    int writer_status = 0;
    ::waitpid(writer, &writer_status, 0);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    ::close(pipe_ends[0]);

    EXPECT_LT(held, 3u * 64 * 1024);
    EXPECT_EQ(rest + 1, long_line);

    InputChannel memory = memory_input("1\n2");
    ASSERT_EQ(next_char(memory), '1');
    ASSERT_EQ(next_char(memory), '\n');
    read_input_at_hand(memory);
    EXPECT_EQ(memory.buffer, "1\n2");
    EXPECT_EQ(memory.buffer_position, 2u);
}
#endif

}  // namespace
}  // namespace stormsewer
