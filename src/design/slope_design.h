// Design at fixed slope: in every section step the filling at which the
// typed slope carries Q.
#pragma once

#include "design/line_design.h"
#include "hydrology/storage_iteration.h"
#include "text/output_channels.h"

namespace stormsewer {

// The iteration row: nine fields, of which a row fills eight, so the row
// ends with the blank before the ninth.
inline constexpr const char* SLOPE_ROW_MASK =
    "###.## ######.## ###.## ##.### #####.###### #######.### ########.## #####.### "
    "############.###";

// The column headings of a line designed at the slope i.
void write_slope_headings(OutputChannels& channels, float i);

SectionOutcome slope_section_step(OutputChannels& channels, StorageIteration& iteration,
                                  const LineContext& line, LineDesign& design);

}  // namespace stormsewer
