// Design at fixed speed: the section A' = Q / v, then the filling of the
// diameter the user types, refused above y/D 0.9.
#pragma once

#include "design/line_design.h"
#include "hydrology/storage_iteration.h"
#include "input/duct_table.h"
#include "input/line_storage.h"
#include "input/system_parameters.h"
#include "text/keyboard.h"

namespace stormsewer {

inline constexpr const char* SPEED_PROMPT = "Fix speed [m/s] = ";
inline constexpr const char* SPEED_DIAMETER_PROMPT =
    "                                       Choose D[m]=";
inline constexpr const char* SPEED_DIAMETER_AGAIN_PROMPT =
    "                    y/D>0.85, Choose again D[m]=";

// Asks v and writes the column headings on console and report.
void speed_line_start(Channels& channels, LineDesign& design);

// A' from the iteration's Q, apply_section, the iteration row, the pause.
void speed_section_step(Channels& channels, StorageIteration& iteration,
                        const LineDesign& design, const LineRecord& record,
                        float total_surface_ha, LineResult& result);

// The lookup for the typed D, its row, the re-prompt while y/D > 0.9, then
// i and TAU of the accepted diameter.
void speed_diameter_lookup(Channels& channels, const StorageIteration& iteration,
                           const DuctTable& table, const SystemParameters& parameters,
                           LineDesign& design);

}  // namespace stormsewer
