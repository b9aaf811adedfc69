// Design at fixed shear stress: in every section step the slope that gives
// TAU at the current filling, then the filling that carries Q at that slope.
#pragma once

#include "design/line_design.h"
#include "hydrology/storage_iteration.h"
#include "text/output_channels.h"

namespace stormsewer {

// The iteration row, on the console and in the report alike.
inline constexpr const char* SHEAR_ROW_MASK =
    "###.## ######.## ###.## ##.### ###.## ###.### ##.### ####.### ######.###";

// The column headings of a line designed at the shear stress TAU.
void write_shear_headings(OutputChannels& channels, float tau);

// One section step: i from TAU, Z, the row, then either the section handed to
// apply_section, or fill_too_high.
SectionOutcome shear_section_step(OutputChannels& channels, StorageIteration& iteration,
                                  const LineContext& line, LineDesign& design);

// The section of a y/D typed by the user. Shared with the slope mode.
void section_from_typed_fill(StorageIteration& iteration, const LineContext& line,
                             LineDesign& design);

}  // namespace stormsewer
