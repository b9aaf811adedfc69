#include "driver/resumed_answers.h"

#include <utility>

namespace stormsewer {

ResumedAnswers::ResumedAnswers(std::string file_name, std::string answers, AnswerSource& keyboard)
    : file_name_(std::move(file_name)),
      file_(memory_input(std::move(answers))),
      keyboard_(keyboard) {}

std::size_t ResumedAnswers::line_of_next_field() {
    // The scan stops right after a field's delimiter, and only blanks and
    // tabs stand between there and the next field: the line ends before the
    // bytes consumed so far tell its line. A character pushed back is never
    // a line end, so it changes nothing.
    const std::string& bytes = file_.buffer;
    const std::size_t consumed = static_cast<std::size_t>(file_.position);
    for (; counted_up_to_ < consumed && counted_up_to_ < bytes.size(); ++counted_up_to_) {
        const char c = bytes[counted_up_to_];
        const bool lone_cr =
            c == '\r' && !(counted_up_to_ + 1 < bytes.size() && bytes[counted_up_to_ + 1] == '\n');
        if (c == '\n' || lone_cr) ++line_ends_;
    }
    return line_ends_ + 1;
}

std::optional<float> ResumedAnswers::answer(const AskedQuestion& asked) {
    if (!used_up_) {
        const std::size_t line = line_of_next_field();
        begin_read(source_, file_);
        float value = 0;
        if (read_single(source_, value)) {
            latest_line_ = line;
            return value;
        }
        // The scan met the end of the file: this question is the first one
        // the file does not answer.
        used_up_ = true;
    }
    latest_line_.reset();
    return keyboard_.answer(asked);
}

void ResumedAnswers::refuse(const Refusal& refusal) {
    if (!latest_line_) {
        keyboard_.refuse(refusal);
        return;
    }
    throw RunStopped{refusal.stop_message + " (answers file " + file_name_ + ", line " +
                     std::to_string(*latest_line_) + ")"};
}

}  // namespace stormsewer
