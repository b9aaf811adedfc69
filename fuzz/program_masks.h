// Every mask the program writes numbers through: the catchment row, the
// speed mode's console and report rows without and with the diameter, the
// shear-stress row, the slope row, the line block, the summary row and the
// summary totals.
#pragma once

#include <cstddef>
#include <string_view>

#include "design/line_result.h"
#include "design/shear_design.h"
#include "design/slope_design.h"
#include "design/speed_design.h"
#include "hydrology/catchment.h"
#include "report/final_summary.h"

namespace fuzzing {

inline constexpr std::string_view PROGRAM_MASKS[] = {
    stormsewer::CATCHMENT_ROW_MASK,
    stormsewer::SPEED_CONSOLE_ITERATION_MASK,
    stormsewer::SPEED_REPORT_ITERATION_MASK,
    stormsewer::SPEED_CONSOLE_DIAMETER_MASK,
    stormsewer::SPEED_REPORT_DIAMETER_MASK,
    stormsewer::SHEAR_ROW_MASK,
    stormsewer::SLOPE_ROW_MASK,
    stormsewer::LINE_BLOCK_MASK,
    stormsewer::SUMMARY_ROW_MASK,
    stormsewer::TOTAL_MASK,
    stormsewer::MEAN_MASK,
};
inline constexpr std::size_t PROGRAM_MASK_COUNT = sizeof PROGRAM_MASKS / sizeof PROGRAM_MASKS[0];

}  // namespace fuzzing
