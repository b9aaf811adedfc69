// The answers of a run kept in answers_from_<first>_to_<last>.txt, one a
// line, so that piping the file into the program replays the design. Only
// accepted answers are kept: an answer refused and asked again is dropped.
#pragma once

#include <cstddef>
#include <string>

#include "driver/answer_source.h"
#include "text/text_channel.h"

namespace stormsewer {

// The line an answer is kept as: empty for a pause, otherwise the shortest
// decimal that reads back as the same single value.
std::string answer_line(Question question, float value);

struct AnswersRecord {
    bool active = false;
    TextChannel file;       // open once the labels name it
    std::string file_name;
    std::string pending;    // kept answers not yet written to the file
    std::size_t last_answer_size = 0;  // of the latest answer in `pending`
};

void keep_answer(AnswersRecord& record, Question question, float value);
void drop_latest_answer(AnswersRecord& record);
// Creates the file (replacing one of that name); the answers kept so far go
// to it at the next write. False when it cannot be created.
bool open_answers_file(AnswersRecord& record, const std::string& name);
// Everything kept so far goes to the file: before the run waits, and at its
// end.
void write_kept_answers(AnswersRecord& record);

// Keeps every answer another source gives.
class RecordedAnswers : public AnswerSource {
public:
    RecordedAnswers(AnswerSource& answers, AnswersRecord& record)
        : answers_(answers), record_(record) {}
    std::optional<float> answer(Question question) override;
    void refuse(const Refusal& refusal) override;

private:
    AnswerSource& answers_;
    AnswersRecord& record_;
};

}  // namespace stormsewer
