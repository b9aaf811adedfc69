#include "driver/automatic_answers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "design/speed_design.h"
#include "text/shortest_decimal.h"

namespace stormsewer {

namespace {

// Whether the speed lookup would find a y/D above `max_fill` for the
// diameter d.
bool speed_fill_above(const LineView& line, float d, float max_fill) {
    const SpeedRow found = speed_row(line.section_m2, *line.table, d);
    return line.table->at(found.row, FILL_RATIO) > max_fill;
}

}  // namespace

AutomaticAnswers::AutomaticAnswers(AutomaticDesign design, const std::vector<GroundLevels>* ground)
    : design_(std::move(design)), ground_(ground) {}

// The bound from upstream is 0 or a diameter of the catalogue confirmed
// before, so every line has at least that one among its candidates.
void AutomaticAnswers::start_line(const LineRecord& record) {
    ++lines_started_;
    kind_ = record.kind;
    const float upstream = kind_ == EXT ? 0 : kind_ == INT ? branch_largest_ : all_largest_;
    candidates_.clear();
    for (float d : design_.diameters) {
        if (d >= upstream) candidates_.push_back(d);
    }
    next_candidate_ = 0;
}

float AutomaticAnswers::next_diameter(const LineView& line, bool skip_overfull) {
    while (next_candidate_ < candidates_.size()) {
        const float d = candidates_[next_candidate_++];
        if (skip_overfull && speed_fill_above(line, d, design_.max_fill)) continue;
        last_diameter_ = d;
        return d;
    }
    throw RunStopped{"no diameter of the catalogue gives line " + line.record->label +
                     " a y/D of at most " + shortest_decimal(design_.max_fill) +
                     " (the largest tried is " + shortest_decimal(candidates_.back()) + " m)"};
}

// The confirmed line's diameter, the last one answered, bounds the lines
// downstream: an EXT line starts a branch.
void AutomaticAnswers::accept_line() {
    branch_largest_ = kind_ == EXT ? last_diameter_ : std::max(branch_largest_, last_diameter_);
    all_largest_ = std::max(all_largest_, last_diameter_);
}

float AutomaticAnswers::terrain_slope(const LineRecord& record) const {
    const GroundLevels& ground = (*ground_)[lines_started_ - 1];
    const double fall = (ground.up_m - ground.down_m) / record.length_m;
    // A line without a length has no fall to follow: it takes the least slope.
    if (!std::isfinite(fall)) return design_.min_slope;
    return static_cast<float>(std::max(static_cast<double>(design_.min_slope), fall));
}

std::optional<float> AutomaticAnswers::answer(const AskedQuestion& asked) {
    const LineView& line = asked.line;
    switch (asked.question) {
        case Question::pause: return 0.0f;
        case Question::menu: return static_cast<float>(static_cast<int>(design_.mode));
        case Question::fixed_speed:
        case Question::fixed_shear_stress:
        case Question::fixed_slope:
            start_line(*line.record);
            return design_.terrain_slope ? terrain_slope(*line.record) : design_.fixed_value;
        case Question::first_diameter:
        case Question::speed_diameter:
        case Question::diameter_again:
        case Question::change_of_diameter:
            return next_diameter(line, design_.mode == DesignMode::speed);
        case Question::fill_too_high: return 1.0f;  // change the diameter
        case Question::chosen_fill:
        case Question::not_converging: return line.fill_ratio;
        case Question::confirmation:
            if (!(line.fill_ratio <= design_.max_fill)) return 0.0f;
            accept_line();
            return 1.0f;
    }
    return 0.0f;
}

void AutomaticAnswers::refuse(const Refusal& refusal) { throw RunStopped{refusal.stop_message}; }

}  // namespace stormsewer
