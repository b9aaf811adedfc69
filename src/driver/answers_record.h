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

// The answers go to the file as they are kept, as the report's lines go to
// the report: the file is made once (a new file, never one written through)
// and written on, and everything kept is in it before the run waits. Held in
// memory are only the answers not yet handed to the file: the latest, which a
// refusal may still drop, and those before it up to a block's worth; and all
// of them until the file is made (its name comes with the labels; a run that
// resumes from that very file makes it at its first wait).
struct AnswersRecord {
    bool active = false;
    std::string file_name;             // known once the labels are read
    TextChannel file;                  // open once made, until the run ends
    bool made = false;                 // the file was made (it is never made twice)
    std::string kept;                  // answers kept, not yet handed to the file
    std::size_t last_answer_size = 0;  // of the latest answer, while in `kept`
};

void keep_answer(AnswersRecord& record, Question question, float value);
void drop_latest_answer(AnswersRecord& record);
// The file the answers go to from now on.
void name_answers_file(AnswersRecord& record, const std::string& name);
// Makes the file the first time, and writes every answer kept to it; before
// the run waits, and at its end. Throws WriteFailed when it cannot be made
// or written.
void write_kept_answers(AnswersRecord& record);
// Writes what is kept and closes the file, at the end of the run; throws
// WriteFailed as write_kept_answers does.
void close_answers_file(AnswersRecord& record);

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
