/*
 * Lays the whole system in one pass, each line resting on the downstream inverts already found for
 * the lines that flow into it. The arriving crowns and the cover at both ends each set an upper
 * limit for the upstream invert, and the lowest limit wins. Every other level follows from that
 * invert.
 */
#include "design/pipe_levels.h"

#include <algorithm>
#include <limits>

namespace stormsewer {

std::vector<PipeLevels> lay_pipes(const LineStorage& storage, const SewerNetwork& network,
                                  const std::vector<GroundLevels>& ground, double least_cover_m) {
    std::vector<PipeLevels> laid(storage.size());
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        const LineResult& result = storage.result(k);
        const double diameter = result.diameter_m;
        const double fall = static_cast<double>(result.slope) * storage.record(k).length_m;
        PipeLevels& pipe = laid[k - 1];
        pipe.ground_up_m = ground[k - 1].up_m;
        pipe.ground_down_m = ground[k - 1].down_m;

        // Every line flowing in was laid before k: it comes earlier in the file.
        double aligned = std::numeric_limits<double>::infinity();
        // Infinity is neutral in a minimum: at a head the loop adds nothing, so the cover alone
        // sets the invert.
        double lowest_arriving = std::numeric_limits<double>::infinity();
        for (const std::size_t j : network.upstream(k)) {
            const PipeLevels& in = laid[j - 1];
            const double crown = in.invert_down_m + storage.result(j).diameter_m;
            aligned = std::min(aligned, crown - diameter);
            lowest_arriving = std::min(lowest_arriving, in.invert_down_m);
        }
        // The limit at the downstream end is carried upstream by adding the fall: ground 97.0,
        // cover 1, D 0.5 and fall 0.2 give 95.7.
        const double by_cover = std::min(pipe.ground_up_m - least_cover_m - diameter,
                                         pipe.ground_down_m - least_cover_m - diameter + fall);
        pipe.invert_up_m = std::min(aligned, by_cover);
        pipe.invert_down_m = pipe.invert_up_m - fall;
        // A wide line arriving can lie lower than this one even with crowns aligned, so both
        // inverts are compared.
        pipe.floor_up_m = std::min(pipe.invert_up_m, lowest_arriving);
        // At a head `aligned` is still infinite, and the subtraction would give an infinite drop.
        pipe.drop_m = network.is_head(k) ? 0 : aligned - pipe.invert_up_m;
        pipe.cover_up_m = pipe.ground_up_m - pipe.invert_up_m - diameter;
        pipe.cover_down_m = pipe.ground_down_m - pipe.invert_down_m - diameter;
    }
    return laid;
}

}  // namespace stormsewer
