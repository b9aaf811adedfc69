#include "driver/answer_source.h"

namespace stormsewer {

namespace {

// A typed answer is one number. The field reader splits a line at a comma or
// a blank, so «1,5» would be read as 1 and «1 5» as 1 with the rest dropped;
// at a terminal such a line is refused instead, and asked again.
constexpr std::string_view ONE_NUMBER_REFUSED =
    "Type one number, with a decimal point (1.5, not 1,5)";

}  // namespace

std::optional<float> KeyboardAnswers::answer(const AskedQuestion& asked) {
    if (float value = 0; take_read_ahead_answer(channels_, value)) return value;
    const QuestionText text = question_text(asked.question);
    const bool typed = channels_.keyboard.interactive;
    while (true) {
        const bool answered = ask(channels_, text.prompt, text.form == PromptForm::question);
        float value = 0;
        const bool field_found = read_single(channels_.input, value);
        // At a terminal an empty line is an answer (0); piped, a scan that
        // meets the end before any character means there are no answers left.
        if (!answered || (!typed && !field_found)) return std::nullopt;
        // Refused here, before the question's own rules judge the number:
        // the number read is not the one the user meant. A pause takes
        // whatever is typed.
        if (typed && asked.question != Question::pause && answer_line_holds_more(channels_.input)) {
            write_text(channels_.console, ONE_NUMBER_REFUSED, Separator::end);
            continue;
        }
        return value;
    }
}

void KeyboardAnswers::refuse(const Refusal& refusal) {
    if (!channels_.keyboard.interactive) throw RunStopped{refusal.stop_message};
    write_text(channels_.console, refusal.console_line, Separator::end);
}

}  // namespace stormsewer
