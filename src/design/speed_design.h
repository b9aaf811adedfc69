// Design at fixed speed: the section A' = Q / v, then the filling of the
// diameter the user chooses, refused above y/D 0.9.
#pragma once

#include "design/line_design.h"
#include "hydrology/storage_iteration.h"
#include "text/output_channels.h"

namespace stormsewer {

// The rows of an iteration and of a diameter tried, on the console and in
// the report.
inline constexpr const char* SPEED_CONSOLE_ITERATION_MASK =
    "#####.## ######.### #####.### ###.### #####.###";
inline constexpr const char* SPEED_REPORT_ITERATION_MASK =
    "#####.## #########.### ########.### ######.### ########.###";
inline constexpr const char* SPEED_CONSOLE_DIAMETER_MASK =
    "#####.## ######.### #####.### ###.### #####.### ######.## ####.##";
inline constexpr const char* SPEED_REPORT_DIAMETER_MASK =
    "#####.## #########.### ########.### ######.### ########.### ######.## ####.##";

// The column headings of a line designed at the speed v, on console and
// report.
void write_speed_headings(OutputChannels& channels, float v);

// A' from the iteration's Q, apply_section, the iteration row.
void speed_section_step(OutputChannels& channels, StorageIteration& iteration,
                        const LineContext& line, const LineDesign& design);

// The row of the duct table whose A/D^2 is nearest to A'/D^2 for a diameter D.
struct SpeedRow {
    float area_ratio = 0;  // A'/D^2
    int row = 0;
};
SpeedRow speed_row(float section_m2, const DuctTable& table, float d);

enum class SpeedLookupOutcome { accepted, fill_too_high };

// The lookup for the chosen D and its row; a y/D above 0.9 is refused,
// otherwise i and TAU of the accepted diameter follow.
SpeedLookupOutcome speed_diameter_lookup(OutputChannels& channels,
                                         const StorageIteration& iteration, const LineContext& line,
                                         LineDesign& design);

}  // namespace stormsewer
