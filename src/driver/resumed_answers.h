// A run resumed from an answers file: the answers of the file are taken
// first, as if piped in (nothing is shown for them); once they are used up,
// the same question and every later one go on to the keyboard of the run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "driver/answer_source.h"
#include "text/field_reader.h"
#include "text/input_channel.h"

namespace stormsewer {

class ResumedAnswers : public AnswerSource {
public:
    // `answers` holds the bytes of the file `file_name`, read whole before
    // the run: the run may replace that file with its own answers file.
    ResumedAnswers(std::string file_name, std::string answers, AnswerSource& keyboard);
    std::optional<float> answer(const AskedQuestion& asked) override;
    // An answer of the file that is refused stops the run, naming its line;
    // an answer of the keyboard is refused as the keyboard refuses it.
    void refuse(const Refusal& refusal) override;
    // True once a question found no answer left in the file.
    bool used_up() const { return used_up_; }

private:
    // Line of the file (from 1) on which the next field starts.
    std::size_t line_of_next_field();

    std::string file_name_;
    InputChannel file_;
    InputSource source_;
    AnswerSource& keyboard_;
    bool used_up_ = false;
    // Line ends among the bytes of the file before `counted_up_to_`.
    std::size_t line_ends_ = 0;
    std::size_t counted_up_to_ = 0;
    // Line of the latest answer while it came from the file; nullopt once the
    // keyboard answers.
    std::optional<std::size_t> latest_line_;
};

}  // namespace stormsewer
