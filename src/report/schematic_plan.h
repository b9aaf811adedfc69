// A schematic plan of the network, in metres, for a map that shows how the
// lines join: each row holds a run of lines that flow one into the next (a
// branch, or the main lines), its nodes at their distance along it; the row
// ends at its outfall or beside the node where it flows in, and the rows
// stand one under the other in file order.
#pragma once

#include <cstddef>
#include <vector>

#include "hydrology/sewer_network.h"
#include "input/line_storage.h"

namespace stormsewer {

struct PlanPoint {
    double x_m = 0;
    double y_m = 0;
};

struct SchematicPlan {
    // Entry k - 1 belongs to line k: its upstream node, and the outfall it
    // ends at (left at 0, 0 for a line that flows into another).
    std::vector<PlanPoint> upstream_node;
    std::vector<PlanPoint> outfall;
    std::vector<std::size_t> row_of_line;  // the row of each line, from 0
    double row_spacing_m = 0;  // between two rows: the mean length of a line
    PlanPoint lowest;           // the corners of every point placed
    PlanPoint highest;
};

// Every point at 0 m or more; a length that is not a positive number counts
// as 0.
SchematicPlan schematic_plan(const LineStorage& storage, const SewerNetwork& network);

}  // namespace stormsewer
