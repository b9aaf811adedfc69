// The design values of the line being designed, shared by the three design
// modes, the line's context, and the constants of the hydraulics.
#pragma once

#include <cstddef>

#include "design/design_mode.h"
#include "input/duct_table.h"
#include "input/line_storage.h"
#include "input/system_parameters.h"

namespace stormsewer {

inline constexpr float FLOW_FACTOR = 0.001f;          // l/s to m^3/s
inline constexpr float SPECIFIC_WEIGHT = 9810.0f;     // of water, N/m^3
inline constexpr float MAX_SPEED_FILL_RATIO = 0.9f;   // largest accepted y/D at fixed speed
inline constexpr float MAX_CONVEYANCE_RATIO = 0.3353f;
inline constexpr float INITIAL_FILL_RATIO = 0.8f;
inline constexpr double TWO_THIRDS = 2.0 / 3.0;
inline constexpr double EIGHT_THIRDS = 8.0 / 3.0;

struct LineDesign {
    float v = 0;           // speed, m/s
    float tau = 0;         // shear stress TAU, N/m^2
    float i = 0;           // slope
    float d = 0;           // diameter D, m
    float fill_ratio = 0;  // y/D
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
