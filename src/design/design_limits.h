// The limits a designed line is held to once the design is complete: a line
// outside them is told, for the engineer to judge; the design stays as it is.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "design/pipe_levels.h"
#include "hydrology/sewer_network.h"
#include "input/line_storage.h"

namespace stormsewer {

struct DesignLimits {
    double v_min_ms = 0.5;     // slower, solids settle in the pipe
    double v_max_ms = 5.0;     // faster, the flow wears the pipe away
    double tau_min = 1.0;      // N/m^2: less, the flow does not clear what settles
    double max_depth_m = 5.0;  // an invert deeper below the ground is dear to dig and to reach
};

// A drop deeper than this at a manhole needs a drop structure of its own.
inline constexpr double LARGEST_DROP_M = 0.5;

struct LimitWarning {
    std::size_t line = 0;  // k of the line told
    std::string message;   // the value and the limit, without the line's name
};

// In file order, for each line, at most one warning per limit: the speed
// below v_min or above v_max, the shear stress below tau_min, a diameter
// smaller than that of a line flowing into it and, with the pipes laid on
// the ground (null without), a drop above LARGEST_DROP_M and an invert
// deeper than max_depth_m below the ground at either end.
std::vector<LimitWarning> limit_warnings(const LineStorage& storage, const SewerNetwork& network,
                                         const std::vector<PipeLevels>* laid,
                                         const DesignLimits& limits);

// The same for line k alone, appended to `warnings`: a run tells a system's
// warnings line by line, without holding those of every line.
void add_limit_warnings(const LineStorage& storage, const SewerNetwork& network,
                        const std::vector<PipeLevels>* laid, const DesignLimits& limits,
                        std::size_t k, std::vector<LimitWarning>& warnings);

}  // namespace stormsewer
