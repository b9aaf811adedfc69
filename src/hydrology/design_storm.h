// The design storm for a dynamic check of the system: a Chicago hyetograph
// built from the rainfall curve h = a t^n (h in mm, t in hours). Every
// window of the storm that holds the peak, r of it before the peak and
// 1 - r after, receives the depth the curve gives for the window's length,
// so the storm holds the curve's intensity for every duration at once.
#pragma once

#include <vector>

namespace stormsewer {

inline constexpr int DEFAULT_STORM_MINUTES = 120;
inline constexpr int DEFAULT_STORM_STEP_MINUTES = 5;
inline constexpr double DEFAULT_STORM_PEAK_FRACTION = 0.4;

struct DesignStorm {
    int duration_min = DEFAULT_STORM_MINUTES;
    int step_min = DEFAULT_STORM_STEP_MINUTES;       // divides the duration
    double peak_fraction = DEFAULT_STORM_PEAK_FRACTION;  // r: where the peak stands
};

// The depth in mm fallen from the start of the storm to `minutes` after it.
double chicago_depth_mm(double a, double n, const DesignStorm& storm, double minutes);

// The mean intensity in mm/h of each step, from the first: the depth of the
// step over its length. A step whose depth is not a positive number (a curve
// with n not in 0..1 or a not above 0) gets 0.
std::vector<double> chicago_intensities(double a, double n, const DesignStorm& storm);

}  // namespace stormsewer
