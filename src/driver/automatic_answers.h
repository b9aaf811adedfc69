// The automatic design: the program answers its own dialog from a catalogue
// of diameters, so that each line gets the smallest diameter, not smaller
// than any accepted upstream, that the dialog accepts with y/D within the
// largest filling allowed.
#pragma once

#include <cstddef>
#include <vector>

#include "driver/answer_source.h"
#include "driver/command_line.h"
#include "driver/run_state.h"

namespace stormsewer {

class AutomaticAnswers : public AnswerSource {
public:
    // Reads the run as it goes (the line being designed, its design values
    // and the results of the lines before it); changes nothing of it.
    AutomaticAnswers(const RunState& run, AutomaticDesign design);
    std::optional<float> answer(Question question) override;
    void refuse(const Refusal& refusal) override;

private:
    void start_line();
    float next_diameter(bool skip_overfull);

    const RunState& run_;
    AutomaticDesign design_;
    // The largest accepted diameters so far: of the current branch (from
    // its EXT line, or from line 1 before any) and of every line.
    float branch_largest_ = 0;
    float all_largest_ = 0;
    std::size_t lines_seen_ = 0;  // lines whose diameter is in the two above
    std::vector<float> candidates_;
    std::size_t next_candidate_ = 0;
};

}  // namespace stormsewer
