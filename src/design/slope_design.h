// Design at fixed slope: in every section step the filling at which the
// typed slope carries Q.
#pragma once

#include "design/line_design.h"
#include "hydrology/storage_iteration.h"
#include "input/duct_table.h"
#include "input/line_storage.h"
#include "input/system_parameters.h"
#include "text/keyboard.h"

namespace stormsewer {

inline constexpr const char* SLOPE_PROMPT = "Fix slope of the line [-]";

// Asks i and D, sets y/D to 0.8 and writes the headings.
void slope_line_start(Channels& channels, LineDesign& design);

SectionOutcome slope_section_step(Channels& channels, StorageIteration& iteration,
                                  const DuctTable& table, const SystemParameters& parameters,
                                  const LineRecord& record, float total_surface_ha,
                                  LineDesign& design, LineResult& result);

}  // namespace stormsewer
