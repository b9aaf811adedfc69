#include "design/ground_over_pipes.h"

namespace stormsewer {

std::vector<GroundLevels> ground_over_pipes(const LineStorage& storage,
                                            const SewerNetwork& network, double least_cover_m) {
    const std::size_t count = storage.size();
    // From the outfalls up: a line ends at the crown of the upstream end of
    // the line it flows into, which comes later in the file and so is
    // placed first.
    std::vector<double> crown_up(count, 0);
    std::vector<GroundLevels> ground(count);
    for (std::size_t k = count; k >= 1; --k) {
        const LineResult& result = storage.result(k);
        const double crown_down =
            network.is_outfall(k) ? result.diameter_m : crown_up[network.downstream(k) - 1];
        crown_up[k - 1] = crown_down + static_cast<double>(result.slope) * storage.record(k).length_m;
        ground[k - 1] = {crown_up[k - 1] + least_cover_m, crown_down + least_cover_m};
    }
    return ground;
}

}  // namespace stormsewer
