/*
 * Answers the dialog from the state of the run. The question for the fixed value opens a line: it
 * builds the list of diameters allowed by the lines before, and each diameter question then takes
 * the next one from it. That question must therefore come before any diameter question of the
 * line. Candidates keep the order of the catalogue, so the smallest is tried first only when the
 * catalogue is ascending.
 */
#include "driver/automatic_answers.h"

#include <algorithm>
#include <utility>

#include "design/speed_design.h"
#include "text/shortest_decimal.h"

namespace stormsewer {

AutomaticAnswers::AutomaticAnswers(const RunState& run, AutomaticDesign design)
    : run_(run), design_(std::move(design)) {}

void AutomaticAnswers::start_line() {
    const std::size_t k = run_.current_line;
    // Takes in only the lines finished since the last call, so a repeated question for the same
    // line adds nothing and just restarts its candidates. An EXT line resets the branch figure:
    // after EXT 0.4, INT 0.5, EXT 0.3 the branch holds 0.3 and the overall figure 0.5.
    for (std::size_t j = lines_seen_ + 1; j < k; ++j) {
        const float d = run_.lines.result(j).diameter_m;
        branch_largest_ = run_.lines.record(j).kind == EXT ? d : std::max(branch_largest_, d);
        all_largest_ = std::max(all_largest_, d);
    }
    lines_seen_ = k - 1;

    const std::int16_t kind = run_.lines.record(k).kind;
    // An EXT line has no lower bound, an INT line is bound by its branch, and other kinds by every
    // earlier line.
    const float upstream = kind == EXT ? 0 : kind == INT ? branch_largest_ : all_largest_;
    candidates_.clear();
    for (float d : design_.diameters) {
        if (d >= upstream) candidates_.push_back(d);
    }
    next_candidate_ = 0;
    if (candidates_.empty()) {
        throw RunStopped{"no diameter of the catalogue is at least the " +
                         shortest_decimal(upstream) + " m accepted upstream of line " +
                         run_.lines.record(k).label};
    }
}

float AutomaticAnswers::next_diameter(bool skip_overfull) {
    while (next_candidate_ < candidates_.size()) {
        const float d = candidates_[next_candidate_++];
        // Only the speed mode knows the section before a diameter is chosen; in the other modes
        // the filling is judged at the confirmation.
        if (!skip_overfull) return d;
        // The filling the speed lookup will find for this diameter.
        const SpeedRow found = speed_row(run_.iteration.section_m2, run_.duct_table, d);
        if (!(run_.duct_table.at(found.row, FILL_RATIO) > design_.max_fill)) return d;
    }
    // start_line has already stopped the run if there were no candidates, so back() has an element
    // here.
    throw RunStopped{"no diameter of the catalogue gives line " +
                     run_.lines.record(run_.current_line).label + " a y/D of at most " +
                     shortest_decimal(design_.max_fill) + " (the largest tried is " +
                     shortest_decimal(candidates_.back()) + " m)"};
}

std::optional<float> AutomaticAnswers::answer(Question question) {
    const bool speed = design_.mode == DesignMode::speed;
    switch (question) {
        case Question::pause: return 0.0f;
        case Question::menu: return static_cast<float>(static_cast<int>(design_.mode));
        case Question::fixed_speed:
        case Question::fixed_shear_stress:
        case Question::fixed_slope: start_line(); return design_.fixed_value;
        case Question::first_diameter:
        case Question::speed_diameter:
        case Question::diameter_again:
        case Question::change_of_diameter: return next_diameter(speed);
        case Question::fill_too_high: return 1.0f;  // change the diameter
        case Question::chosen_fill:
        case Question::not_converging: return run_.design.fill_ratio;
        case Question::confirmation:
            return run_.design.fill_ratio <= design_.max_fill ? 1.0f : 0.0f;
    }
    return 0.0f;
}

void AutomaticAnswers::refuse(const Refusal& refusal) { throw RunStopped{refusal.stop_message}; }

}  // namespace stormsewer
