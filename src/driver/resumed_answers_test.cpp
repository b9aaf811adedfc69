/*
 * Drives the answer sources wholly in memory: the bytes of an answers file go straight to
 * `ResumedAnswers`, and a scripted or piped `Keyboard` inside `Channels` stands behind it.
 * Questions are asked in the order a run might ask them, and each test then compares the values
 * returned, the text left in `console.pending`, the stop message or the text in `record.kept`. The
 * sources are stacked, with the record outermost, then the resumed file, then the keyboard.
 * `ResumedAnswers` holds only a reference to the keyboard, so the keyboard is declared first and
 * outlives it.
 */
#include "driver/resumed_answers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/answers_record.h"

namespace stormsewer {
namespace {

// No file of this name is opened; the name only has to come back in the stop message.
constexpr const char* FILE_NAME = "answers_from_A1_to_A1.txt";

Channels channels_with(Keyboard keyboard) {
    Channels channels;
    channels.console = memory_channel(80);
    channels.keyboard = std::move(keyboard);
    return channels;
}

// Gives the message of the stop, or a marker text when `refuse` returns normally, so a missing
// stop shows up as a plain text mismatch. Exceptions other than `RunStopped` pass through to the
// test.
std::string stop_message_of(AnswerSource& answers, const Refusal& refusal) {
    try {
        answers.refuse(refusal);
    } catch (const RunStopped& stopped) {
        return stopped.message;
    }
    return "(not stopped)";
}

// The first text is shown at a terminal before the question is asked again; the second becomes the
// message of the stop.
const Refusal MENU_REFUSAL{"   The answer must be 1, 2 or 3",
                           "the answer to the menu must be 1, 2 or 3"};

TEST(ResumedAnswers, FileAnswersComeFirstSilentlyThenTheKeyboardAsksTheSameQuestion) {
    Channels channels = channels_with(typed_keyboard({"2.5", ""}));
    KeyboardAnswers keyboard(channels);
    ResumedAnswers answers(FILE_NAME, "\n\n1.0\n", keyboard);

    EXPECT_EQ(answers.answer(Question::pause), 0.0f);
    EXPECT_EQ(answers.answer(Question::pause), 0.0f);
    EXPECT_EQ(answers.answer(Question::menu), 1.0f);
    EXPECT_EQ(channels.console.pending, "") << "an answer of the file shows nothing";

    // The read for this question meets the end of the file, so the same question passes to the
    // keyboard, which is the first to show anything.
    EXPECT_EQ(answers.answer(Question::fixed_speed), 2.5f);
    EXPECT_EQ(channels.console.pending, "Fix speed [m/s] = ? \r\n");
    EXPECT_EQ(answers.answer(Question::pause), 0.0f);
    EXPECT_EQ(answers.answer(Question::speed_diameter), std::nullopt) << "the typing ended";
}

TEST(ResumedAnswers, GoesOnWithPipedAnswersWhenStandardInputIsNoTerminal) {
    Channels channels = channels_with(piped_keyboard("0.7 1\n"));
    KeyboardAnswers keyboard(channels);
    ResumedAnswers answers(FILE_NAME, "1\n\n", keyboard);

    // The file answers the first two questions with 1 and 0. The pipe then answers 0.7 and 1 from
    // a single line, and the fifth question finds nothing left.
    const std::vector<Question> questions = {Question::fixed_speed, Question::pause,
                                             Question::speed_diameter, Question::confirmation,
                                             Question::pause};
    std::vector<std::optional<float>> got;
    for (Question question : questions) got.push_back(answers.answer(question));
    const std::vector<std::optional<float>> expected = {1.0f, 0.0f, 0.7f, 1.0f, std::nullopt};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(channels.console.pending, "");
}

TEST(ResumedAnswers, AnEmptyFileLeavesEveryQuestionToTheKeyboard) {
    Channels channels = channels_with(typed_keyboard({"3"}));
    KeyboardAnswers keyboard(channels);
    ResumedAnswers answers(FILE_NAME, "", keyboard);
    EXPECT_EQ(answers.answer(Question::menu), 3.0f);
    EXPECT_EQ(channels.console.pending, "   Choose [1,2 or 3]? \r\n");
}

// A refused answer of the file stops the run with the line it stands on.
TEST(ResumedAnswers, ARefusedAnswerOfTheFileNamesItsLine) {
    // `answers_before_refusal` counts the refused answer too: it is the last one taken, and `line`
    // is where it starts, counted from 1.
    struct Case {
        const char* name;
        std::string bytes;
        int answers_before_refusal;
        int line;
    };
    const Case cases[] = {
        {"one answer a line", "\n\n7\n", 3, 3},
        {"an empty line is a pause", "1\n\n\n0\n", 3, 3},
        {"two answers on one line", "1,2\n3\n", 2, 1},
        {"the answer after them", "1,2\n3\n", 3, 2},
        {"blanks end a number and its line", "1   \n2\n", 2, 2},
        {"a character pushed back", "1 x\n", 2, 1},
        {"blanks before the answer", "\n   \t4\n", 2, 2},
        {"CR LF line ends", "1\r\n\r\n 5\r\n", 3, 3},
        {"a lone CR ends a line", "1\r2\n", 2, 2},
        {"no line end after the last", "\n\n9", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is typed, so an answer wrongly taken from the keyboard has no value and fails
        // the assertion below.
        Channels channels = channels_with(typed_keyboard({}));
        KeyboardAnswers keyboard(channels);
        ResumedAnswers answers(FILE_NAME, c.bytes, keyboard);
        for (int i = 0; i < c.answers_before_refusal; ++i) {
            ASSERT_TRUE(answers.answer(Question::menu).has_value());
        }
        EXPECT_EQ(stop_message_of(answers, MENU_REFUSAL),
                  "the answer to the menu must be 1, 2 or 3 (answers file " +
                      std::string(FILE_NAME) + ", line " + std::to_string(c.line) + ")");
    }
}

TEST(ResumedAnswers, ARefusedAnswerOfTheKeyboardIsRefusedAsTheKeyboardRefusesIt) {
    {
        Channels channels = channels_with(typed_keyboard({"7", "1"}));
        KeyboardAnswers keyboard(channels);
        ResumedAnswers answers(FILE_NAME, "\n\n", keyboard);
        // The two pauses use up the file, so the 7 comes from the keyboard and its refusal carries
        // no line number.
        answers.answer(Question::pause);
        answers.answer(Question::pause);
        EXPECT_EQ(answers.answer(Question::menu), 7.0f);
        EXPECT_NO_THROW(answers.refuse(MENU_REFUSAL)) << "at a terminal the menu is asked again";
        EXPECT_EQ(answers.answer(Question::menu), 1.0f);
        EXPECT_EQ(channels.console.pending,
                  "   Choose [1,2 or 3]? \r\n   The answer must be 1, 2 or 3\r\n"
                  "   Choose [1,2 or 3]? \r\n");
    }
    {
        Channels channels = channels_with(piped_keyboard("7\n"));
        KeyboardAnswers keyboard(channels);
        ResumedAnswers answers(FILE_NAME, "\n", keyboard);
        answers.answer(Question::pause);
        EXPECT_EQ(answers.answer(Question::menu), 7.0f);
        // Piped input cannot be asked again, so the refusal stops the run, and the message has no
        // file name or line added.
        EXPECT_EQ(stop_message_of(answers, MENU_REFUSAL),
                  "the answer to the menu must be 1, 2 or 3");
    }
}

// The record of a resumed run holds the answers of the file, then the new
// ones, each as the shortest decimal; a refused typed answer is not kept.
TEST(ResumedAnswers, TheRecordKeepsTheFileAnswersAndTheTypedOnes) {
    Channels channels = channels_with(typed_keyboard({"", "0", "1.50"}));
    KeyboardAnswers keyboard(channels);
    ResumedAnswers resumed(FILE_NAME, "\n  x\n1.0\n", keyboard);
    AnswersRecord record;
    record.active = true;
    // The record wraps the resumed source, so it sees the answers of the file and the typed ones
    // alike.
    RecordedAnswers answers(resumed, record);

    answers.answer(Question::pause);
    answers.answer(Question::pause);
    answers.answer(Question::menu);
    answers.answer(Question::pause);
    answers.answer(Question::fixed_speed);
    // Refuses the typed 0. It must go through the record, which would otherwise hold a line "0"
    // before the 1.5.
    answers.refuse({"The value must be a positive number", "(stop)"});
    answers.answer(Question::fixed_speed);
    EXPECT_EQ(record.kept, "\n\n1\n\n1.5\n");
}

// Ctrl-D at a terminal ends the input for one read only: a pause it ends is
// passed, and the typing goes on. The record keeps that pause as an empty
// line, so that the replay passes it too and reads the next answer where the
// run did.
TEST(RecordedAnswers, APauseEndedByTheEndOfTheTypingIsKept) {
    auto script = std::make_shared<std::vector<std::optional<std::string>>>(
        std::vector<std::optional<std::string>>{"", std::nullopt, "1", "0.7"});
    Keyboard keyboard;
    keyboard.interactive = true;
    // The position lives in the lambda, hence `mutable`. A nullopt inside the script ends one read
    // only, and the entries after it are still served; past the last entry every read gives
    // nullopt.
    keyboard.read_line = [script, next = std::size_t{0}]() mutable {
        return next < script->size() ? (*script)[next++] : std::nullopt;
    };
    Channels channels = channels_with(std::move(keyboard));
    KeyboardAnswers typed(channels);
    AnswersRecord record;
    record.active = true;
    RecordedAnswers answers(typed, record);

    answers.answer(Question::pause);
    EXPECT_EQ(answers.answer(Question::pause), std::nullopt);
    EXPECT_EQ(answers.answer(Question::fixed_speed), 1.0f);
    EXPECT_EQ(answers.answer(Question::speed_diameter), 0.7f);
    // Like the second pause this gets nullopt, but it is no pause, so no line is kept for it.
    EXPECT_EQ(answers.answer(Question::confirmation), std::nullopt);
    EXPECT_EQ(record.kept, "\n\n1\n0.7\n") << "an unanswered question is not kept";
}

}  // namespace
}  // namespace stormsewer
