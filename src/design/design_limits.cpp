#include "design/design_limits.h"

#include <charconv>

#include "text/shortest_decimal.h"

namespace stormsewer {

namespace {

// A value to `decimals` places, as the summary shows speeds and stresses
// and the CSV levels; whatever the locale.
std::string fixed(double value, int decimals) {
    char digits[64];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    return std::string(digits, written.ptr);
}

std::string limit(double value) { return shortest_decimal(value); }

}  // namespace

std::vector<LimitWarning> limit_warnings(const LineStorage& storage, const SewerNetwork& network,
                                         const std::vector<PipeLevels>* laid,
                                         const DesignLimits& limits) {
    std::vector<LimitWarning> warnings;
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        add_limit_warnings(storage, network, laid, limits, k, warnings);
    }
    return warnings;
}

void add_limit_warnings(const LineStorage& storage, const SewerNetwork& network,
                        const std::vector<PipeLevels>* laid, const DesignLimits& limits,
                        std::size_t k, std::vector<LimitWarning>& warnings) {
    const LineResult& result = storage.result(k);
    const auto warn = [&](std::string message) { warnings.push_back({k, std::move(message)}); };

    const double v = result.speed_ms;
    if (v < limits.v_min_ms) {
        warn("the speed " + fixed(v, 3) + " m/s is below " + limit(limits.v_min_ms) +
             " m/s (--v-min): solids may settle in the pipe");
    } else if (v > limits.v_max_ms) {
        warn("the speed " + fixed(v, 3) + " m/s is above " + limit(limits.v_max_ms) +
             " m/s (--v-max): the flow may scour the pipe");
    }
    const double tau = result.shear_stress;
    if (tau < limits.tau_min) {
        warn("the shear stress " + fixed(tau, 3) + " N/m^2 is below " + limit(limits.tau_min) +
             " N/m^2 (--tau-min): the flow may not clear the solids that settle");
    }
    // The largest diameter among the lines flowing into it, the first
    // of them on a tie.
    std::size_t largest = 0;
    for (const std::size_t j : network.upstream(k)) {
        if (largest == 0 || storage.result(j).diameter_m > storage.result(largest).diameter_m)
            largest = j;
    }
    if (largest != 0 && result.diameter_m < storage.result(largest).diameter_m) {
        warn("the diameter " + shortest_decimal(result.diameter_m) + " m is smaller than the " +
             shortest_decimal(storage.result(largest).diameter_m) + " m of " +
             storage.record(largest).label + ", which flows into it");
    }

    if (laid == nullptr) return;
    const PipeLevels& pipe = (*laid)[k - 1];
    if (pipe.drop_m > LARGEST_DROP_M) {
        warn("a drop of " + fixed(pipe.drop_m, 3) + " m at its upstream end, above " +
             limit(LARGEST_DROP_M) + " m");
    }
    const double depth_up = pipe.ground_up_m - pipe.invert_up_m;
    const double depth_down = pipe.ground_down_m - pipe.invert_down_m;
    const bool deeper_down = depth_down > depth_up;
    const double depth = deeper_down ? depth_down : depth_up;
    if (depth > limits.max_depth_m) {
        warn(std::string("the invert at its ") + (deeper_down ? "downstream" : "upstream") +
             " end is " + fixed(depth, 3) + " m below the ground, deeper than " +
             limit(limits.max_depth_m) + " m (--max-depth)");
    }
}

}  // namespace stormsewer
