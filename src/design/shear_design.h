// Design at fixed shear stress: in every section step the slope that gives
// TAU at the current filling, then the filling that carries Q at that slope.
#pragma once

#include "design/line_design.h"
#include "hydrology/storage_iteration.h"
#include "input/duct_table.h"
#include "input/line_storage.h"
#include "input/system_parameters.h"
#include "text/keyboard.h"

namespace stormsewer {

inline constexpr const char* SHEAR_PROMPT = "Fix shear stress [N/m^2]";
inline constexpr const char* DIAMETER_PROMPT = "Choose D[m]=";
inline constexpr const char* FILL_TOO_HIGH_PROMPT =
    "y/D > 1, do you want to continue(0) or change the diameter(1)?";
inline constexpr const char* CHOSEN_FILL_PROMPT = "Choose a value of y/D[-]";
inline constexpr const char* NOT_CONVERGING_PROMPT =
    "The calculations do not converge, choose a value of y/D[-]";

// Asks TAU and D, sets y/D to 0.8 and writes the headings.
void shear_line_start(Channels& channels, LineDesign& design);

// One section step: i from TAU, Z, the row, then either the section handed to
// apply_section and the pause, or fill_too_high.
SectionOutcome shear_section_step(Channels& channels, StorageIteration& iteration,
                                  const DuctTable& table, const SystemParameters& parameters,
                                  const LineRecord& record, float total_surface_ha,
                                  LineDesign& design, LineResult& result);

// The section of a y/D typed by the user (no pause; the caller pauses where
// the dialog does). Shared with the slope mode.
void section_from_typed_fill(StorageIteration& iteration, const DuctTable& table,
                             const LineRecord& record, float total_surface_ha,
                             LineDesign& design, LineResult& result);

}  // namespace stormsewer
