// The Chicago hyetograph: the depth of the curve over the whole storm and
// over every window around its peak, and where the peak falls among the steps.
#include "hydrology/design_storm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace stormsewer {
namespace {

struct StormCase {
    double a;
    double n;
    int duration_min;
    int step_min;
};

const StormCase STORMS[] = {
    {50, 0.4, 120, 5},
    {40, 0.5, 60, 1},
    {30, 0.3, 180, 15},
    {62.5, 0.25, 45, 9},
};

TEST(ChicagoStorm, HoldsTheCurvesDepthOverEveryWindowAroundThePeak) {
    for (const StormCase& c : STORMS) {
        const DesignStorm storm{c.duration_min, c.step_min, DEFAULT_STORM_PEAK_FRACTION};
        SCOPED_TRACE(std::to_string(c.duration_min) + " min, a = " + std::to_string(c.a));
        const std::vector<double> intensities = chicago_intensities(c.a, c.n, storm);
        ASSERT_EQ(intensities.size(), static_cast<std::size_t>(c.duration_min / c.step_min));
        const double hours = c.duration_min / 60.0;
        const double total = std::accumulate(intensities.begin(), intensities.end(), 0.0) *
                             c.step_min / 60.0;
        EXPECT_NEAR(total, c.a * std::pow(hours, c.n), 1e-9);

        const double peak = 0.4 * c.duration_min;
        for (const double window_min : {1.0, 10.0, 30.0, static_cast<double>(c.duration_min)}) {
            const double depth = chicago_depth_mm(c.a, c.n, storm, peak + 0.6 * window_min) -
                                 chicago_depth_mm(c.a, c.n, storm, peak - 0.4 * window_min);
            EXPECT_NEAR(depth, c.a * std::pow(window_min / 60, c.n), 1e-9) << window_min;
        }

        // Rising to the step that holds the peak, falling after it.
        const auto highest = std::max_element(intensities.begin(), intensities.end());
        EXPECT_EQ(highest - intensities.begin(), static_cast<long>(peak / c.step_min));
        EXPECT_TRUE(std::is_sorted(intensities.begin(), highest + 1));
        EXPECT_TRUE(std::is_sorted(highest, intensities.end(), std::greater<>()));
    }
}

TEST(ChicagoStorm, ALinearCurveRainsEvenlyAndAFlatOneNotAtAll) {
    const DesignStorm storm{60, 10, DEFAULT_STORM_PEAK_FRACTION};
    for (const double intensity : chicago_intensities(36, 1, storm)) {
        EXPECT_NEAR(intensity, 36, 1e-9);
    }
    for (const double a : {0.0, -5.0}) {
        for (const double intensity : chicago_intensities(a, 0.5, storm)) EXPECT_EQ(intensity, 0);
    }
}

}  // namespace
}  // namespace stormsewer
