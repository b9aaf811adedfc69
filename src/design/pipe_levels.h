// The designed lines laid on the ground: from the ground levels at both ends
// of each line, the least cover over the crown and the designed D, i and L,
// the invert levels, the cover and the drop at each line's upstream end.
// Laying changes no design value.
#pragma once

#include <cstddef>
#include <vector>

#include "hydrology/sewer_network.h"
#include "input/ground_levels.h"
#include "input/line_storage.h"

namespace stormsewer {

inline constexpr double DEFAULT_LEAST_COVER_M = 1.0;

// One line on the ground, in m.
struct PipeLevels {
    double ground_up_m = 0;
    double ground_down_m = 0;
    double invert_up_m = 0;
    double invert_down_m = 0;
    double cover_up_m = 0;  // ground over the crown
    double cover_down_m = 0;
    double drop_m = 0;  // from the crowns aligned down to the invert laid; 0 at a head
    // The lowest invert of the lines that meet at its upstream node: its own
    // and those of the lines flowing into it (the floor of the manhole).
    double floor_up_m = 0;
};

// Lays the lines in file order, each after the lines that flow into it:
//   aligned     = the lowest over the lines j flowing into k of
//                 (invert_down_j + D_j) - D_k (none at a head);
//   invert_up   = min(aligned, ground_up - C - D, ground_down - C - D + i L);
//   invert_down = invert_up - i L;  drop = aligned - invert_up (0 at a head).
// `ground` holds an entry per line, entry k - 1 for line k.
std::vector<PipeLevels> lay_pipes(const LineStorage& storage, const SewerNetwork& network,
                                  const std::vector<GroundLevels>& ground, double least_cover_m);

}  // namespace stormsewer
