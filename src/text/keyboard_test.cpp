#include "text/keyboard.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/file_bytes.h"

namespace stormsewer {
namespace {

constexpr int CONSOLE_WIDTH = 80;

Channels typed(std::vector<std::string> lines) {
    Channels channels;
    channels.console = memory_channel(CONSOLE_WIDTH);
    channels.keyboard = typed_keyboard(std::move(lines));
    return channels;
}

Channels piped(std::string answers) {
    Channels channels;
    channels.console = memory_channel(CONSOLE_WIDTH);
    channels.keyboard = piped_keyboard(std::move(answers));
    return channels;
}

// --- at a terminal ---

struct TypedCase {
    const char* name;
    std::string prompt;
    bool with_question_mark;
    std::string line;
    float answer;
    std::string shown;
};

class TypedQuestion : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedQuestion, ShowsThePromptAndEndsTheLine) {
    const TypedCase& question = GetParam();
    Channels channels = typed({question.line, "99"});
    EXPECT_EQ(question.answer, ask_single(channels, question.prompt, question.with_question_mark));
    EXPECT_EQ(question.shown, channels.console.pending);
    EXPECT_EQ(0, channels.console.column);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TypedQuestion,
    testing::Values(TypedCase{"question_form", "Fix speed [m/s] = ", true, "1.2", 1.2f,
                              "Fix speed [m/s] = ? \r\n"},
                    TypedCase{"enter_alone_is_zero", "Fix speed [m/s] = ", true, "", 0,
                              "Fix speed [m/s] = ? \r\n"},
                    TypedCase{"plain_form", "y/D = ", false, "0.75", 0.75f, "y/D = \r\n"},
                    TypedCase{"blanks_round_the_number", "D = ", true, " 3 ", 3, "D = ? \r\n"},
                    TypedCase{"line_of_blanks_is_zero", "D = ", true, "   ", 0, "D = ? \r\n"},
                    TypedCase{"trailing_letters", "D = ", true, "12abc", 12, "D = ? \r\n"},
                    TypedCase{"decimal_comma", "D = ", true, "1,5", 1, "D = ? \r\n"},
                    TypedCase{"empty_prompt", "", true, "2", 2, "? \r\n"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(TypedQuestion, EachQuestionTakesTheNextLineAndOnlyItsFirstField) {
    Channels channels = typed({"1 2 3", "4"});
    EXPECT_EQ(1, ask_single(channels, "a", true));
    EXPECT_EQ(4, ask_single(channels, "b", true));
    EXPECT_EQ("a? \r\nb? \r\n", channels.console.pending);
}

TEST(TypedQuestion, ColumnIsZeroAfterwardsWhateverCameBefore) {
    Channels channels = typed({std::string(100, '7')});
    write_text(channels.console, "Line from A1 ", Separator::stay);
    ask_single(channels, "D = ", true);
    EXPECT_EQ("Line from A1 D = ? \r\n", channels.console.pending);
    EXPECT_EQ(0, channels.console.column);
}

TEST(TypedQuestion, EndedInputThrowsAndStillEndsTheLine) {
    Channels channels = typed({});
    EXPECT_FALSE(ask(channels, "D = ", true));
    EXPECT_EQ("D = ? \r\n", channels.console.pending);

    channels.console.pending.clear();
    EXPECT_THROW(ask_single(channels, "D = ", true), InputEnded);
    EXPECT_EQ("D = ? \r\n", channels.console.pending);
    EXPECT_EQ(0, channels.console.column);
}

TEST(TypedQuestion, AnEmptyLineIsAnAnswerNotTheEnd) {
    Channels channels = typed({""});
    EXPECT_TRUE(ask(channels, "", true));
    float value = -1;
    // The line has no field, yet the question was answered.
    EXPECT_FALSE(read_single(channels.input, value));
    EXPECT_EQ(0, value);
}

TEST(Pause, ShowsTheQuestionMarkAtTheStartOfTheLine) {
    Channels channels = typed({"whatever"});
    write_text(channels.console, "Kc = 12", Separator::end);
    pause(channels);
    EXPECT_EQ("Kc = 12\r\n? \r\n", channels.console.pending);
    EXPECT_EQ(0, channels.console.column);
}

TEST(Pause, EndedInputIsIgnored) {
    Channels typed_channels = typed({});
    EXPECT_NO_THROW(pause(typed_channels));
    EXPECT_EQ("? \r\n", typed_channels.console.pending);

    Channels piped_channels = piped("");
    EXPECT_NO_THROW(pause(piped_channels));
    EXPECT_EQ("", piped_channels.console.pending);
}

// --- answers piped in ---

TEST(PipedQuestion, WritesNothingAndTakesOneFieldEach) {
    Channels channels = piped("1.2, 3\r\n4 5\r\n\r\n6");
    std::vector<float> answers;
    for (int question = 0; question < 6; ++question) {
        answers.push_back(ask_single(channels, "Fix speed [m/s] = ", true));
    }
    // The empty line is an answer: 0.
    EXPECT_EQ((std::vector<float>{1.2f, 3, 4, 5, 0, 6}), answers);
    EXPECT_EQ("", channels.console.pending);
    EXPECT_THROW(ask_single(channels, "D = ", true), InputEnded);
    EXPECT_EQ("", channels.console.pending);
}

TEST(PipedQuestion, EndedWhenTheEndComesBeforeAnyCharacter) {
    struct Case {
        const char* name;
        std::string answers;
        int answered;  // questions answered before the one that finds the end
    };
    const std::vector<Case> cases = {
        {"nothing_piped", "", 0},
        {"one_answer_with_line_end", "1\n", 1},
        {"one_answer_without_line_end", "1", 1},
        {"last_line_of_blanks", "1\n  \t ", 1},
        {"trailing_blank_after_last_answer", "1 ", 1},
        {"byte_26_ends_the_answers",
         "1\r\n\x1a"
         "2\r\n",
         1},
        {"empty_last_line_is_an_answer", "1\n\n", 2},
    };
    for (const Case& run : cases) {
        Channels channels = piped(run.answers);
        for (int question = 0; question < run.answered; ++question) {
            EXPECT_NO_THROW(ask_single(channels, "D = ", true))
                << run.name << " question " << question;
        }
        EXPECT_THROW(ask_single(channels, "D = ", true), InputEnded) << run.name;
    }
}

TEST(PipedQuestion, AskAloneCannotTellTheEnd) {
    Channels channels = piped("");
    EXPECT_TRUE(ask(channels, "D = ", true));
    EXPECT_EQ(InputSource::Kind::channel, channels.input.kind);
    EXPECT_EQ(&channels.keyboard.piped, channels.input.channel);
}

TEST(PipedQuestion, FileReadsAndQuestionsKeepTheirOwnPlaces) {
    Channels channels = piped("7\r\n8\r\n");
    InputChannel file = memory_input("1, one\r\n2, two\r\n");
    begin_read(channels.input, file);
    float value = 0;
    read_single(channels.input, value);
    EXPECT_EQ(7, ask_single(channels, "", true));
    begin_read(channels.input, file);
    std::string text;
    read_text(channels.input, text);
    EXPECT_EQ("one", text);
    EXPECT_EQ(8, ask_single(channels, "", true));
}

// --- the report is on disk while the program waits ---

using testing_support::file_bytes;

class ReportBeforeQuestion : public testing::Test {
protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                (std::string("stormsewer_keyboard_") +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
        open_output(channels_.report, path_.string());
        ASSERT_TRUE(channels_.report.is_open());
        channels_.console = memory_channel(CONSOLE_WIDTH);
        write_text(channels_.report, "Kc = 12", Separator::end);
        // Far below the file's buffer: nothing is on disk yet.
        ASSERT_EQ("", file_bytes(path_));
    }
    void TearDown() override {
        close_channel(channels_.report);
        std::filesystem::remove(path_);
    }

    Channels channels_;
    std::filesystem::path path_;
};

TEST_F(ReportBeforeQuestion, TypedQuestionFindsTheReportOnDisk) {
    std::string on_disk_while_waiting;
    channels_.keyboard.interactive = true;
    channels_.keyboard.read_line = [&]() -> std::optional<std::string> {
        on_disk_while_waiting = file_bytes(path_);
        return "1";
    };
    EXPECT_EQ(1, ask_single(channels_, "D = ", true));
    EXPECT_EQ("Kc = 12\r\n", on_disk_while_waiting);
}

TEST_F(ReportBeforeQuestion, TypedPauseFindsTheReportOnDisk) {
    std::string on_disk_while_waiting;
    channels_.keyboard.interactive = true;
    channels_.keyboard.read_line = [&]() -> std::optional<std::string> {
        on_disk_while_waiting = file_bytes(path_);
        return std::nullopt;
    };
    pause(channels_);
    EXPECT_EQ("Kc = 12\r\n", on_disk_while_waiting);
}

// Piped, the program waits only when the next answer's field is not read
// ahead whole, by the rules of the field reader (a comma, a blank, a CR or an
// LF ends it): then report and console are flushed; while answers are
// buffered they gather into large blocks, whatever separates them.
TEST_F(ReportBeforeQuestion, PipedQuestionFlushesOnlyWhenItMayWait) {
    struct Case {
        const char* answers;
        std::size_t taken_before;  // answers already read from the pipe
        bool flushed;
    };
    const Case cases[] = {
        {"", 0, true},                           // nothing read ahead: the read waits
        {"5\r\n", 0, false},                     // a whole line buffered
        {"5, 6", 0, false},                      // the comma ends the field
        {"5, 6", 1, true},                       // the last field has no end yet
        {"5 6", 0, false},                       // a blank and the next field
        {"5 ", 0, true},                         // a blank may come before a comma
        {"5\r6", 0, false},                      // a CR alone ends a line
        {"5\n6", 1, true},                       // the last line has no line end yet
        {"5\n6\n", 1, false}, {"5\r", 0, true},  // a CR waits for a possible LF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        close_channel(channels_.report);
        open_output(channels_.report, path_.string());
        channels_.console = memory_channel(CONSOLE_WIDTH);
        write_text(channels_.report, "Kc = 12", Separator::end);
        channels_.keyboard = piped_keyboard(c.answers);
        for (std::size_t i = 0; i < c.taken_before; ++i) ask_single(channels_, "D = ", true);
        write_text(channels_.report, "D", Separator::end);
        EXPECT_TRUE(ask(channels_, "D = ", true));
        EXPECT_EQ(file_bytes(path_), c.flushed ? "Kc = 12\r\nD\r\n" : "")
            << "flushed: " << c.flushed;
    }
}

// An answer taken where its line is read ahead against ask and read_single
// on the same answers: taken only when the answer could not wait (no flush
// was due), with the same value, and the channel and the source left the
// same; otherwise nothing is taken.
void expect_read_ahead_answers_as_asked(const std::string& answers) {
    Channels quick = piped(answers);
    Channels asked = piped(answers);
    for (std::size_t n = 0; n <= answers.size() + 1; ++n) {
        SCOPED_TRACE(testing::Message() << "answers «" << answers << "», answer " << n);
        const bool may_wait = answer_may_wait(asked.keyboard);
        float by_quick = -1;
        const bool taken = take_read_ahead_answer(quick, by_quick);
        ASSERT_TRUE(ask(asked, "D = ", true));
        float by_ask = -1;
        const bool found = read_single(asked.input, by_ask);
        if (taken) {
            ASSERT_FALSE(may_wait);
            ASSERT_TRUE(found);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(by_ask), std::bit_cast<std::uint32_t>(by_quick));
        } else {
            ASSERT_EQ(-1, by_quick);
            ASSERT_TRUE(ask(quick, "D = ", true));
            read_single(quick.input, by_quick);
        }
        const InputChannel& q = quick.keyboard.piped;
        const InputChannel& a = asked.keyboard.piped;
        ASSERT_EQ(a.position, q.position);
        ASSERT_EQ(a.buffer_position, q.buffer_position);
        ASSERT_EQ(a.end_reached, q.end_reached);
        ASSERT_EQ(std::string(a.pushed_back, a.pushed_back_count),
                  std::string(q.pushed_back, q.pushed_back_count));
        ASSERT_EQ(asked.input.kind, quick.input.kind);
        ASSERT_EQ(&asked.keyboard.piped == asked.input.channel, &q == quick.input.channel);
        ASSERT_EQ(asked.input.answer_line, quick.input.answer_line);
        ASSERT_EQ(asked.input.answer_position, quick.input.answer_position);
        if (!found) break;
    }
}

TEST(PipedQuestion, AnswerReadAheadIsTheAnswerAsked) {
    const std::vector<std::string> cases = {
        "1\n2\n3\n",
        "1\r\n0\r\n12\r\n",
        "0.5\n1e3\r\n-2\n+7\n",
        "\n\r\n1\n",                                  // empty lines are answers (0)
        "123456789012345678\n1234567890123456789\n",  // 18 digits, and 19
        "16777217\n99999999999\n",                    // beyond a single's digits
        "1 2\n3,4\n5  ,6\n",                          // several fields on a line
        " 1\n\t2\n3 \n4\t\n",                         // blanks round the answer
        "1\r2\n3\r",                                  // a lone CR, and one at the end
        "1\n2",                                       // the last line without its end
        "1\n\x1a"
        "2\n",                        // a byte 26 ends the answers
        "\"1\"\n&H10\n1d2\n12abc\n",  // quotes, bases, D, letters
        std::string(66, '1') + "\n" + std::string(67, '2') + "\n" + std::string(70, '3') + "\n",
    };
    for (const std::string& answers : cases) {
        expect_read_ahead_answers_as_asked(answers);
        if (HasFatalFailure()) return;
    }
    // Answers of digits, signs, points, blanks, commas and line ends.
    std::mt19937 random(2026);
    const std::string pieces[] = {"1", "0", "9", "7", ".", "-", "e", " ", ",", "\n", "\r\n", "\r"};
    for (int n = 0; n < 2000; ++n) {
        std::string answers;
        for (auto count = random() % 30; count > 0; --count) answers += pieces[random() % 12];
        expect_read_ahead_answers_as_asked(answers);
        if (HasFatalFailure()) return;
    }
}

TEST(FlushPolicy, ATerminalAnswerAlwaysMayWait) {
    EXPECT_TRUE(answer_may_wait(typed_keyboard({"1", "2"})));
    EXPECT_FALSE(answer_may_wait(piped_keyboard("1\n2\n")));
    EXPECT_TRUE(answer_may_wait(piped_keyboard("1")));
}

}  // namespace
}  // namespace stormsewer
