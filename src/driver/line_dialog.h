// The dialog of one line, from its catchment block to the accepted diameter.
#pragma once

#include <cstddef>

#include "driver/run_state.h"

namespace stormsewer {

enum class LineState {
    Catchment,
    FixedValue,
    Iterating,
    ShearSlopeStep,
    FillTooHigh,
    ChosenFill,
    LimitTest,
    NotConverging,
    SpeedDiameter,
    SpeedLookup,
    LineConfirm,
    ChangeDiameter,
    LineDone,
};

inline constexpr const char* CONFIRM_PROMPT =
    "Do you want to continue(1) or change the diameter(0)";

// Designs line k (the heading is already written).
void design_line(RunState& run, std::size_t k);

}  // namespace stormsewer
