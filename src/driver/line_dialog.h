// The dialog of one line, from its catchment block to the accepted diameter.
#pragma once

#include <cstddef>

#include "driver/answer_source.h"
#include "driver/run_state.h"

namespace stormsewer {

// The states of one line's dialog, from the catchment block to the end of
// the line; each state is one function that does its part and names the
// state that follows.
enum class LineState {
    Catchment,
    FixedValue,
    Iterating,
    SpeedStep,  // the speed mode's section step, its row and pause, once an iteration
    ShearSlopeStep,
    FillTooHigh,
    ChosenFill,
    LimitTest,
    NotConverging,
    SpeedDiameter,
    SpeedLookup,
    DiameterAgain,
    LineConfirm,
    ChangeDiameter,
    LineDone,
};

// Designs line k (the heading is already written), every question put to
// the answer source; its surface and, once accepted, its pipe volume go into
// the running sums, and its result into the line's entry. Returns what the
// line computed. Throws InputEnded when no answer is left for a question.
LineWork design_line(RunState& run, const LineRecord& record, std::size_t k,
                     AnswerSource& answers);

// The fixed value of a line (v, TAU or i) must be a positive finite number.
bool is_valid_fixed_value(float value);

}  // namespace stormsewer
