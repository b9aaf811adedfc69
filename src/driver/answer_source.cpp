#include "driver/answer_source.h"

namespace stormsewer {

std::optional<float> KeyboardAnswers::answer(Question question) {
    if (float value = 0; take_read_ahead_answer(channels_, value)) return value;
    const QuestionText text = question_text(question);
    const bool answered = ask(channels_, text.prompt, text.form == PromptForm::question);
    float value = 0;
    const bool field_found = read_single(channels_.input, value);
    // At a terminal an empty line is an answer (0); piped, a scan that meets
    // the end before any character means there are no answers left.
    if (!answered || (!channels_.keyboard.interactive && !field_found)) return std::nullopt;
    return value;
}

void KeyboardAnswers::refuse(const Refusal& refusal) {
    if (!channels_.keyboard.interactive) throw RunStopped{refusal.stop_message};
    write_text(channels_.console, refusal.console_line, Separator::end);
}

}  // namespace stormsewer
