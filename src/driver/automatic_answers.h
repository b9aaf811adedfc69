// The automatic design: the program answers its own dialog from a catalogue
// of diameters, so that each line gets the smallest diameter, not smaller
// than any accepted upstream, that the dialog accepts with y/D within the
// largest filling allowed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/answer_source.h"
#include "driver/command_line.h"
#include "input/ground_levels.h"

namespace stormsewer {

class AutomaticAnswers : public AnswerSource {
public:
    // With --slope terrain, `ground` holds the ground of every line once the
    // levels file is read, before the first line is designed.
    explicit AutomaticAnswers(AutomaticDesign design,
                              const std::vector<GroundLevels>* ground = nullptr);
    // Answers from the question and the view of its line alone; what it
    // keeps between questions are its own answers (the diameters accepted).
    std::optional<float> answer(const AskedQuestion& asked) override;
    void refuse(const Refusal& refusal) override;

private:
    void start_line(const LineRecord& record);
    float next_diameter(const LineView& line, bool skip_overfull);
    void accept_line();
    // i = max(least slope, (ground_up - ground_down) / L) of the line begun last.
    float terrain_slope(const LineRecord& record) const;

    AutomaticDesign design_;
    const std::vector<GroundLevels>* ground_;
    std::size_t lines_started_ = 0;  // each line's fixed value begins it
    // The largest accepted diameters so far: of the current branch (from
    // its EXT line, or from line 1 before any) and of every line.
    float branch_largest_ = 0;
    float all_largest_ = 0;
    // The line being designed: its kind, and the diameter answered last,
    // which is the line's once it is confirmed.
    std::int16_t kind_ = EXT;
    float last_diameter_ = 0;
    std::vector<float> candidates_;
    std::size_t next_candidate_ = 0;
};

}  // namespace stormsewer
