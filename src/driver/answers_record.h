// The answers of a run kept in answers_from_<first>_to_<last>.txt, one a
// line, so that piping the file into the program replays the design. Only
// accepted answers are kept: an answer refused and asked again is dropped.
#pragma once

#include <cstddef>
#include <string>

#include "driver/answer_source.h"

namespace stormsewer {

// The line an answer is kept as: empty for a pause, otherwise the shortest
// decimal that reads back as the same single value.
std::string answer_line(Question question, float value);

// Every kept answer stays in memory, and the file is written whole each time
// (a temporary beside it, then renamed): the file on disk is always a whole
// answers file, never one cut short, even when the run resumes from it.
struct AnswersRecord {
    bool active = false;
    std::string file_name;             // known once the labels are read
    std::string kept;                  // every answer kept so far, a line each
    std::size_t written = 0;           // how much of `kept` the file holds
    bool on_disk = false;              // the file has been written once
    std::size_t last_answer_size = 0;  // of the latest answer, until written
};

void keep_answer(AnswersRecord& record, Question question, float value);
void drop_latest_answer(AnswersRecord& record);
// The file the answers go to from now on.
void name_answers_file(AnswersRecord& record, const std::string& name);
// Writes the file anew when it lacks answers kept since; before the run
// waits, and at its end. Throws WriteFailed when it cannot be written.
void write_kept_answers(AnswersRecord& record);

// Keeps every answer another source gives.
class RecordedAnswers : public AnswerSource {
public:
    RecordedAnswers(AnswerSource& answers, AnswersRecord& record)
        : answers_(answers), record_(record) {}
    std::optional<float> answer(const AskedQuestion& asked) override;
    void refuse(const Refusal& refusal) override;

private:
    AnswerSource& answers_;
    AnswersRecord& record_;
};

}  // namespace stormsewer
