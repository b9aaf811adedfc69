#include "driver/answers_record.h"

#include <cmath>

#include "text/shortest_decimal.h"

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
    record.pending += line;
    record.last_answer_size = line.size();
}

void drop_latest_answer(AnswersRecord& record) {
    if (record.last_answer_size > record.pending.size()) return;
    record.pending.resize(record.pending.size() - record.last_answer_size);
    record.last_answer_size = 0;
}

bool open_answers_file(AnswersRecord& record, const std::string& name) {
    record.file_name = name;
    open_output(record.file, name);
    return record.file.is_open();
}

void write_kept_answers(AnswersRecord& record) {
    if (!record.file.is_open() || record.pending.empty()) return;
    write_chars(record.file, record.pending);
    flush_channel(record.file);
    record.pending.clear();
    record.last_answer_size = 0;
}

std::optional<float> RecordedAnswers::answer(Question question) {
    const std::optional<float> value = answers_.answer(question);
    if (value) keep_answer(record_, question, *value);
    return value;
}

void RecordedAnswers::refuse(const Refusal& refusal) {
    drop_latest_answer(record_);
    answers_.refuse(refusal);
}

}  // namespace stormsewer
