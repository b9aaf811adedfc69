// The keyboard as an answer source, line by typed line: a typed answer is
// one number, and a line that holds more is refused and asked again before
// any rule of the question judges it; piped answers are fields as ever.
#include "driver/answer_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/answers_record.h"
#include "driver/run_sequence.h"

namespace stormsewer {
namespace {

// Written out again because the source keeps its text in an unnamed namespace; a change of wording
// there has to be repeated here.
constexpr std::string_view ONE_NUMBER = "Type one number, with a decimal point (1.5, not 1,5)\r\n";
constexpr std::string_view SPEED_ASKED = "Fix speed [m/s] = ? \r\n";

// A keyboard at a terminal that gives these lines one by one and then the end of the input. What
// the console holds afterwards is prompts and refusals, not the typed text.
Channels typed(std::vector<std::string> lines) {
    Channels channels;
    channels.console = memory_channel(80);
    channels.keyboard = typed_keyboard(std::move(lines));
    return channels;
}

std::string repeated(std::string_view text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// A refused line makes the source ask again and take the "2" behind it, so the expected answer is
// 2 in each refused case.
struct TypedLineCase {
    const char* name;
    std::string line;  // typed first; "2" is typed after it
    float answer;
    bool refused;
};

// What counts is whether anything follows the first field. One comma after the number, with or
// without blanks, only closes the field; a second comma or another word is more. In ",5" the first
// field is empty and the 5 is the excess. Letters joined to the digits belong to the field, so
// "12abc" is accepted as 12, and D marks an exponent, so "1.5D2" is 150.
const std::vector<TypedLineCase> TYPED_LINES = {
    {"DecimalComma", "1,5", 2, true},        {"SecondWord", "1 5", 2, true},
    {"TabThenNumber", "1\t5", 2, true},      {"CommaBlankNumber", "1, 5", 2, true},
    {"CommaFirst", ",5", 2, true},           {"TwoCommas", "1,,", 2, true},
    {"WordAfterBlanks", "0.5   m", 2, true}, {"DecimalPoint", "1.5", 1.5f, false},
    {"BlanksAround", "  3  ", 3, false},     {"CommaEndsTheLine", "1,", 1, false},
    {"CommaAndBlanks", "1,  ", 1, false},    {"LettersInTheField", "12abc", 12, false},
    {"Exponent", "1.5D2", 150, false},       {"Empty", "", 0, false},
    {"BlanksOnly", "   ", 0, false},
};

class TypedLine : public ::testing::TestWithParam<TypedLineCase> {};

TEST_P(TypedLine, HoldingMoreThanOneNumberIsRefusedAndAskedAgain) {
    const TypedLineCase& c = GetParam();
    Channels channels = typed({c.line, "2"});
    KeyboardAnswers answers(channels);
    EXPECT_EQ(answers.answer(Question::fixed_speed), c.answer);
    const std::string shown =
        c.refused ? std::string(SPEED_ASKED) + std::string(ONE_NUMBER) + std::string(SPEED_ASKED)
                  : std::string(SPEED_ASKED);
    EXPECT_EQ(channels.console.pending, shown);
}

// GoogleTest builds the test names from these, so each must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Lines, TypedLine, ::testing::ValuesIn(TYPED_LINES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(TypedAnswer, EveryQuestionButAPauseTakesOneNumber) {
    // The list is kept by hand: a question added to the enum is covered only once it is named
    // here.
    for (Question question :
         {Question::menu, Question::fixed_shear_stress, Question::fixed_slope,
          Question::first_diameter, Question::speed_diameter, Question::diameter_again,
          Question::fill_too_high, Question::chosen_fill, Question::not_converging,
          Question::confirmation, Question::change_of_diameter}) {
        Channels channels = typed({"0,5", "0.5"});
        KeyboardAnswers answers(channels);
        // The first field of "0,5" is 0, so 0.5 can only come from the second line.
        EXPECT_EQ(answers.answer(question), 0.5f) << static_cast<int>(question);
        const QuestionText text = question_text(question);
        const std::string asked =
            std::string(text.prompt) + (text.form == PromptForm::question ? "? " : "") + "\r\n";
        EXPECT_EQ(channels.console.pending, asked + std::string(ONE_NUMBER) + asked);
    }
    // Whatever ends a pause is taken without a word.
    Channels channels = typed({"1,5", "1"});
    KeyboardAnswers answers(channels);
    answers.answer(Question::pause);
    EXPECT_EQ(channels.console.pending, "? \r\n");
    // The pause used up its whole line: the 5 left behind the comma is not taken as the
    // confirmation.
    EXPECT_EQ(answers.answer(Question::confirmation), 1.0f);
}

TEST(TypedAnswer, IsRefusedAsOneNumberBeforeTheMenuJudgesIt) {
    // "4,5" and "1 2" are turned down by the keyboard source, the second although 1 alone would be
    // a valid choice. Only "4" reaches the menu's own rule, and "2" is the choice taken.
    Channels channels = typed({"4,5", "4", "1 2", "2"});
    KeyboardAnswers answers(channels);
    EXPECT_EQ(ask_design_mode(answers), DesignMode::shear_stress);
    const std::string menu = "   Choose [1,2 or 3]? \r\n";
    EXPECT_EQ(channels.console.pending, menu + std::string(ONE_NUMBER) + menu +
                                            "   The answer must be 1, 2 or 3\r\n" + menu +
                                            std::string(ONE_NUMBER) + menu);
}

TEST(TypedAnswer, RefusedAsOneNumberIsNotKept) {
    Channels channels = typed({"", "4,5", "1", "1,5", "1 5", "1.5"});
    KeyboardAnswers keyboard(channels);
    AnswersRecord record;
    // Without this, keep_answer returns at once and nothing is kept.
    record.active = true;
    RecordedAnswers answers(keyboard, record);
    answers.answer(Question::pause);
    EXPECT_EQ(ask_design_mode(answers), DesignMode::speed);
    EXPECT_EQ(answers.answer(Question::fixed_speed), 1.5f);
    // The keyboard source asks again inside its own answer call, so RecordedAnswers sees only the
    // number finally returned and has nothing to drop. The leading empty line is the pause. No
    // file is named, so all the lines stay in memory.
    EXPECT_EQ(record.kept, "\n1\n1.5\n");
    EXPECT_EQ(channels.console.pending,
              "? \r\n   Choose [1,2 or 3]? \r\n" + std::string(ONE_NUMBER) +
                  "   Choose [1,2 or 3]? \r\n" +
                  repeated(std::string(SPEED_ASKED) + std::string(ONE_NUMBER), 2) +
                  std::string(SPEED_ASKED));
}

TEST(TypedAnswer, EndOfTheInputAfterARefusedLineEndsTheAnswers) {
    Channels channels = typed({"1,5"});
    KeyboardAnswers answers(channels);
    // The second prompt meets the end of the input, and the 1 read from the refused line is not
    // used in its place.
    EXPECT_EQ(answers.answer(Question::fixed_speed), std::nullopt);
    EXPECT_EQ(channels.console.pending,
              std::string(SPEED_ASKED) + std::string(ONE_NUMBER) + std::string(SPEED_ASKED));
}

TEST(PipedAnswer, CommaOrBlankSeparatesSuccessiveAnswers) {
    struct Piped {
        const char* input;
        std::vector<float> answers;
    };
    // Piped input is never refused for holding more: the rest of a line answers the next question.
    // The empty field between two commas counts as an answer of 0.
    const Piped cases[] = {
        {"1,5\n", {1, 5}},
        {"1 5\n", {1, 5}},
        {"1.5\n2\n", {1.5f, 2}},
        {"1,,2\n", {1, 0, 2}},
    };
    for (const Piped& c : cases) {
        Channels channels;
        channels.console = memory_channel(80);
        channels.keyboard = piped_keyboard(c.input);
        KeyboardAnswers answers(channels);
        for (float expected : c.answers) {
            EXPECT_EQ(answers.answer(Question::fixed_speed), expected) << c.input;
        }
        // One question beyond the expected answers shows that no field is left over.
        EXPECT_EQ(answers.answer(Question::fixed_speed), std::nullopt) << c.input;
        EXPECT_TRUE(channels.console.pending.empty()) << c.input;
    }
}

}  // namespace
}  // namespace stormsewer
