// The design values of the line being designed, shared by the three design
// modes, and the constants of the hydraulics.
#pragma once

namespace stormsewer {

// The reference variable chosen at the menu, compared exactly with 1, 2, 3.
enum class DesignBranch { speed, shear_stress, slope };

inline DesignBranch branch_of(float design_mode) {
    if (design_mode == 2) return DesignBranch::shear_stress;
    if (design_mode == 3) return DesignBranch::slope;
    return DesignBranch::speed;  // 1, and every other value
}

// Only modes exactly 1, 2 or 3 make a line result.
inline bool makes_line_result(float design_mode) {
    return design_mode == 1 || design_mode == 2 || design_mode == 3;
}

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

// How a section step of the shear-stress and slope modes ended.
enum class SectionOutcome { section_applied, fill_too_high };

}  // namespace stormsewer
