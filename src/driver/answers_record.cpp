#include "driver/answers_record.h"

#include <cmath>
#include <string_view>

#include "text/shortest_decimal.h"

namespace stormsewer {

namespace {

// Answers held back beyond the latest before they go to the file at once.
constexpr std::size_t KEPT_BLOCK = 64 * 1024;

// The first `size` bytes of what is kept go to the file.
void hand_on(AnswersRecord& record, std::size_t size) {
    write_chars(record.file, std::string_view(record.kept).substr(0, size));
    record.kept.erase(0, size);
}

}  // namespace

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
    // Answers taken without a wait between them (piped or automatic) go on
    // to the file a block at a time, all but the latest.
    if (record.file.is_open() && record.kept.size() >= KEPT_BLOCK) {
        hand_on(record, record.kept.size());
    }
    const std::string line = answer_line(question, value) + "\n";
    record.kept += line;
    record.last_answer_size = line.size();
}

void drop_latest_answer(AnswersRecord& record) {
    // An answer is refused before the run waits again or keeps another, so
    // while it is still held.
    if (record.kept.size() < record.last_answer_size) return;
    record.kept.resize(record.kept.size() - record.last_answer_size);
    record.last_answer_size = 0;
}

void name_answers_file(AnswersRecord& record, const std::string& name) {
    record.file_name = name;
}

void write_kept_answers(AnswersRecord& record) {
    if (!record.active || record.file_name.empty()) return;
    if (!record.made) {
        record.made = true;
        open_output(record.file, record.file_name);
        if (!record.file.is_open()) throw WriteFailed{record.file_name, record.file.failure};
    }
    if (!record.file.is_open()) return;  // closed, or a write of it failed
    hand_on(record, record.kept.size());
    record.last_answer_size = 0;
    flush_channel(record.file);
}

void close_answers_file(AnswersRecord& record) {
    write_kept_answers(record);
    close_channel(record.file);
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
