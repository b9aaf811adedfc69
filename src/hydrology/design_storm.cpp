#include "hydrology/design_storm.h"

#include <algorithm>
#include <cmath>

namespace stormsewer {

namespace {

constexpr double MINUTES_PER_HOUR = 60;

}  // namespace

double chicago_depth_mm(double a, double n, const DesignStorm& storm, double minutes) {
    const double duration_h = storm.duration_min / MINUTES_PER_HOUR;
    const double t_h = std::clamp(minutes / MINUTES_PER_HOUR, 0.0, duration_h);
    const double r = storm.peak_fraction;
    const double peak_h = r * duration_h;
    // Before the peak a window reaching back tb from it is tb / r long and
    // holds r of its depth; after it, one reaching on ta is ta / (1 - r) long.
    const double before_peak = r * a * std::pow(duration_h, n);
    if (t_h <= peak_h) return before_peak - r * a * std::pow((peak_h - t_h) / r, n);
    return before_peak + (1 - r) * a * std::pow((t_h - peak_h) / (1 - r), n);
}

std::vector<double> chicago_intensities(double a, double n, const DesignStorm& storm) {
    const int steps = storm.step_min > 0 ? storm.duration_min / storm.step_min : 0;
    std::vector<double> intensities(static_cast<std::size_t>(std::max(steps, 0)));
    for (int step = 0; step < steps; ++step) {
        const double start = step * storm.step_min;
        const double depth = chicago_depth_mm(a, n, storm, start + storm.step_min) -
                             chicago_depth_mm(a, n, storm, start);
        const double intensity = depth * MINUTES_PER_HOUR / storm.step_min;
        intensities[static_cast<std::size_t>(step)] = intensity > 0 ? intensity : 0;
    }
    return intensities;
}

}  // namespace stormsewer
