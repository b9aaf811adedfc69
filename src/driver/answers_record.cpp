#include "driver/answers_record.h"

#include <cmath>

#include "text/shortest_decimal.h"
#include "text/text_channel.h"
#include "text/whole_file.h"

namespace stormsewer {

std::string answer_line(Question question, float value) {
    if (question == Question::pause) return "";
    // The field reader reads "-0" as +0 and has no word for an infinite
    // value: written so, they read back as the same single.
    if (value == 0 && std::signbit(value)) return "-0.0";
    if (std::isinf(value)) return value > 0 ? "1e39" : "-1e39";
    return shortest_decimal(value);
}

void keep_answer(AnswersRecord& record, Question question, float value) {
    if (!record.active) return;
    const std::string line = answer_line(question, value) + "\n";
    record.kept += line;
    record.last_answer_size = line.size();
}

void drop_latest_answer(AnswersRecord& record) {
    // An answer is refused before the run waits again, so before it is written.
    if (record.kept.size() < record.written + record.last_answer_size) return;
    record.kept.resize(record.kept.size() - record.last_answer_size);
    record.last_answer_size = 0;
}

void name_answers_file(AnswersRecord& record, const std::string& name) {
    record.file_name = name;
    record.written = 0;
    record.on_disk = false;
}

void write_kept_answers(AnswersRecord& record) {
    if (!record.active || record.file_name.empty()) return;
    if (record.on_disk && record.written == record.kept.size()) return;
    std::string reason;
    if (!write_whole_file(record.file_name, record.kept, reason)) {
        throw WriteFailed{record.file_name, reason};
    }
    record.written = record.kept.size();
    record.on_disk = true;
    record.last_answer_size = 0;
}

std::optional<float> RecordedAnswers::answer(const AskedQuestion& asked) {
    const std::optional<float> value = answers_.answer(asked);
    // A pause passes whatever ends it, an end of the input too (Ctrl-D at a
    // terminal, which then goes on): it is kept as the empty line that
    // passes it again in a replay.
    if (value || asked.question == Question::pause) {
        keep_answer(record_, asked.question, value.value_or(0));
    }
    return value;
}

void RecordedAnswers::refuse(const Refusal& refusal) {
    drop_latest_answer(record_);
    answers_.refuse(refusal);
}

}  // namespace stormsewer
