/*
 * Compares each designed line with its limits and gathers a message for each one it breaks. The
 * fixed words are built once, with the limit inside, and add puts the line's values between them.
 * It goes through speed, shear stress, diameter, drop and depth, so the warnings of a line come in
 * that order. The first three are judged from the results and the network alone; the last two need
 * the laid pipes.
 */
#include "design/design_limits.h"

#include <string_view>

#include "text/shortest_decimal.h"

namespace stormsewer {

namespace {

// A value to three places, as the summary shows speeds and stresses and the
// CSV levels, between the words around it.
std::string with_value(std::string_view before, double value, std::string_view after) {
    std::string message(before);
    message += fixed_places(value, 3, TrailingZeros::kept);
    message += after;
    return message;
}

}  // namespace

// The speed and stress texts start with the unit because the value is put right before them: with
// v_min at 0.5, a speed of 0.146 reads "0.146 m/s is below 0.5 m/s".
LimitWarnings::LimitWarnings(const DesignLimits& limits)
    : limits_(limits),
      slow_(" m/s is below " + shortest_decimal(limits.v_min_ms) +
            " m/s (--v-min): solids may settle in the pipe"),
      fast_(" m/s is above " + shortest_decimal(limits.v_max_ms) +
            " m/s (--v-max): the flow may scour the pipe"),
      low_tau_(" N/m^2 is below " + shortest_decimal(limits.tau_min) +
               " N/m^2 (--tau-min): the flow may not clear the solids that settle"),
      drop_(" m at its upstream end, above " + shortest_decimal(LARGEST_DROP_M) + " m"),
      deep_(" m below the ground, deeper than " + shortest_decimal(limits.max_depth_m) +
            " m (--max-depth)") {}

void LimitWarnings::add(const LineStorage& storage, const SewerNetwork& network,
                        const std::vector<PipeLevels>* laid, std::size_t k,
                        std::vector<LimitWarning>& warnings) const {
    const LineResult& result = storage.result(k);
    const auto warn = [&](std::string message) { warnings.push_back({k, std::move(message)}); };

    const double v = result.speed_ms;
    // The comparisons are strict, so a value equal to its limit passes, and a line gets one speed
    // warning at most.
    if (v < limits_.v_min_ms) {
        warn(with_value("the speed ", v, slow_));
    } else if (v > limits_.v_max_ms) {
        warn(with_value("the speed ", v, fast_));
    }
    const double tau = result.shear_stress;
    if (tau < limits_.tau_min) warn(with_value("the shear stress ", tau, low_tau_));
    // The largest diameter among the lines flowing into it, the first
    // of them on a tie.
    std::size_t largest = 0;
    // Lines count from 1, so 0 can stand for no line found; a line with nothing upstream keeps it
    // and skips the check below.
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
    // k counts from 1 and the vector from 0, so laid must hold one entry per line, in file order.
    const PipeLevels& pipe = (*laid)[k - 1];
    if (pipe.drop_m > LARGEST_DROP_M) warn(with_value("a drop of ", pipe.drop_m, drop_));
    const double depth_up = pipe.ground_up_m - pipe.invert_up_m;
    const double depth_down = pipe.ground_down_m - pipe.invert_down_m;
    // Only the deeper end is told, and equal depths name the upstream one: 5.5 m up and 6.25 m
    // down give one warning, of 6.250 m downstream.
    const bool deeper_down = depth_down > depth_up;
    const double depth = deeper_down ? depth_down : depth_up;
    if (depth > limits_.max_depth_m) {
        warn(with_value(deeper_down ? "the invert at its downstream end is "
                                    : "the invert at its upstream end is ",
                        depth, deep_));
    }
}

std::vector<LimitWarning> limit_warnings(const LineStorage& storage, const SewerNetwork& network,
                                         const std::vector<PipeLevels>* laid,
                                         const DesignLimits& limits) {
    const LimitWarnings warner(limits);
    std::vector<LimitWarning> warnings;
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        warner.add(storage, network, laid, k, warnings);
    }
    return warnings;
}

}  // namespace stormsewer
