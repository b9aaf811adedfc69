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

// The words of each warning around its value, with the limit in them,
// made once for a run: a system outside its limits on every line is told at
// the cost of its values alone.
class LimitWarnings {
public:
    explicit LimitWarnings(const DesignLimits& limits);

    // Appends to `warnings` those of line k, at most one per limit: the speed
    // below v_min or above v_max, the shear stress below tau_min, a diameter
    // smaller than that of a line flowing into it and, with the pipes laid
    // on the ground (null without), a drop above LARGEST_DROP_M and an invert
    // deeper than max_depth_m below the ground at either end.
    void add(const LineStorage& storage, const SewerNetwork& network,
             const std::vector<PipeLevels>* laid, std::size_t k,
             std::vector<LimitWarning>& warnings) const;

private:
    DesignLimits limits_;
    std::string slow_;  // after the speed, below v_min
    std::string fast_;  // after the speed, above v_max
    std::string low_tau_;
    std::string drop_;
    std::string deep_;  // after the depth of an invert
};

// The warnings of every line, in file order.
std::vector<LimitWarning> limit_warnings(const LineStorage& storage, const SewerNetwork& network,
                                         const std::vector<PipeLevels>* laid,
                                         const DesignLimits& limits);

}  // namespace stormsewer
