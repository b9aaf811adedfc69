// A ground that follows the designed pipes, for a system given without
// ground levels: the crowns aligned wherever lines meet, no drop, the ground
// at every end of a line its crown plus the least cover, and the invert at
// each outfall at 0 m. Laid with lay_pipes, it gives back those very pipes.
#pragma once

#include <vector>

#include "design/pipe_levels.h"
#include "hydrology/sewer_network.h"
#include "input/line_storage.h"

namespace stormsewer {

std::vector<GroundLevels> ground_over_pipes(const LineStorage& storage,
                                            const SewerNetwork& network, double least_cover_m);

}  // namespace stormsewer
