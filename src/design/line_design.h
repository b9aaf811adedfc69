// The design values of the line being designed, shared by the three design
// modes, the line's context, and the constants of the hydraulics.
#pragma once

#include <cstddef>

#include "design/design_mode.h"
#include "design/hydraulic_constants.h"
#include "input/duct_table.h"
#include "input/line_storage.h"
#include "input/system_parameters.h"

namespace stormsewer {

// The largest y/D the fixed-speed design accepts (its prompt says 0.85, the
// test is 0.9).
inline constexpr float MAX_SPEED_FILL_RATIO = 0.9f;
// The largest Z/D^(8/3) = Q / (KS i^(1/2) D^(8/3)) for which the duct table
// is searched: the largest conveyance ratio a circular pipe reaches, at a
// y/D of about 0.94 (row 93, 0.33527; a fuller pipe carries less, 0.3117
// when full). A larger value means the pipe cannot carry Q at any filling,
// and the dialog asks whether to change the diameter.
inline constexpr float MAX_CONVEYANCE_RATIO = 0.3353f;
// Every typed diameter starts its line's iteration at this filling.
inline constexpr float INITIAL_FILL_RATIO = 0.8f;

struct LineDesign {
    float v = 0;             // speed, m/s
    float tau = 0;           // shear stress TAU, N/m^2
    float i = 0;             // slope
    float d = 0;             // diameter D, m
    float fill_ratio = 0;    // y/D
    float radius_ratio = 0;  // RH/D of the latest row
    float area_ratio = 0;    // A/D^2 (speed mode: A'/D^2)
};

// What every step of one line reads and none changes: the line, the data of
// the system, and the catchment figures of the line.
struct LineContext {
    std::size_t k = 0;  // the line's number, from 1
    const LineRecord& record;
    const DuctTable& table;
    const SystemParameters& parameters;
    float total_surface_ha = 0;  // S tot.
    float kc = 0;
};

// How a section step of the shear-stress and slope modes ended.
enum class SectionOutcome { section_applied, fill_too_high };

}  // namespace stormsewer
