// Answer sources: the dialog asks, a source answers. Typed at a terminal,
// piped in, or given by the automatic design; the dialog never knows which,
// which is what makes a run replayable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "driver/dialog_question.h"
#include "text/keyboard.h"

namespace stormsewer {

// An answer the dialog cannot take.
struct Refusal {
    std::string_view console_line;  // shown at a terminal before the question is asked again
    std::string stop_message;       // ends a run whose answers are not typed
};

// Thrown to stop the run: the message goes to standard error, the report
// keeps what was written, no summary and no copy are made.
struct RunStopped {
    std::string message;
};

class AnswerSource {
public:
    virtual ~AnswerSource() = default;
    // The number answered to the question; nullopt when no answer is left.
    virtual std::optional<float> answer(const AskedQuestion& asked) = 0;
    // The latest answer is refused. At a terminal the reason is shown and the
    // caller asks again; any other source stops the run (throws RunStopped).
    virtual void refuse(const Refusal& refusal) = 0;
};

// The keyboard of the run: typed at a terminal (the prompt shown) or piped
// (nothing shown, each question takes the next field of the input).
class KeyboardAnswers : public AnswerSource {
public:
    explicit KeyboardAnswers(Channels& channels) : channels_(channels) {}
    std::optional<float> answer(const AskedQuestion& asked) override;
    void refuse(const Refusal& refusal) override;

private:
    Channels& channels_;
};

}  // namespace stormsewer
