#include "report/schematic_plan.h"

#include <algorithm>
#include <cmath>

namespace stormsewer {

namespace {

constexpr double SPACING_WITHOUT_LENGTHS_M = 100;

bool is_main_kind(std::int16_t kind) { return kind != EXT && kind != INT; }

double drawn_length(const LineRecord& record) {
    const double length = record.length_m;
    return std::isfinite(length) && length > 0 ? length : 0;
}

// Line k (k > 1) goes on in the row of line k - 1 where k - 1 flows into it,
// but the main lines start a row of their own after a branch.
bool continues_row(const LineStorage& storage, const SewerNetwork& network, std::size_t k) {
    return network.downstream(k - 1) == k &&
           !(is_main_kind(storage.record(k).kind) && !is_main_kind(storage.record(k - 1).kind));
}

}  // namespace

SchematicPlan schematic_plan(const LineStorage& storage, const SewerNetwork& network) {
    const std::size_t count = storage.size();
    SchematicPlan plan;
    plan.upstream_node.resize(count);
    plan.outfall.resize(count);
    plan.row_of_line.resize(count);

    double total_length = 0;
    std::size_t measured = 0;
    std::vector<std::size_t> row_start;  // the first line of each row
    for (std::size_t k = 1; k <= count; ++k) {
        const double length = drawn_length(storage.record(k));
        total_length += length;
        if (length > 0) ++measured;
        if (k == 1 || !continues_row(storage, network, k)) row_start.push_back(k);
        plan.row_of_line[k - 1] = row_start.size() - 1;
    }
    plan.row_spacing_m =
        measured > 0 ? total_length / static_cast<double>(measured) : SPACING_WITHOUT_LENGTHS_M;

    // The rows from the last up: a row ends at a line flowing into a later
    // one, which lies in a later row, so the node it flows into is placed.
    // Its own nodes go back from there by the length of each line.
    for (std::size_t row = row_start.size(); row >= 1; --row) {
        const std::size_t first = row_start[row - 1];
        const std::size_t last = row < row_start.size() ? row_start[row] - 1 : count;
        const double y = -static_cast<double>(row - 1) * plan.row_spacing_m;
        double x = 0;
        if (network.is_outfall(last)) {
            plan.outfall[last - 1] = {0, y};
        } else {
            x = plan.upstream_node[network.downstream(last) - 1].x_m;
        }
        for (std::size_t k = last; k >= first; --k) {
            x -= drawn_length(storage.record(k));
            plan.upstream_node[k - 1] = {x, y};
        }
    }

    // Moved so that the plan starts at 0, 0.
    if (count == 0) return plan;
    PlanPoint lowest = plan.upstream_node.front();
    PlanPoint highest = lowest;
    const auto include = [&](const PlanPoint& point) {
        lowest = {std::min(lowest.x_m, point.x_m), std::min(lowest.y_m, point.y_m)};
        highest = {std::max(highest.x_m, point.x_m), std::max(highest.y_m, point.y_m)};
    };
    for (std::size_t k = 1; k <= count; ++k) {
        include(plan.upstream_node[k - 1]);
        if (network.is_outfall(k)) include(plan.outfall[k - 1]);
    }
    const auto moved = [&](PlanPoint& point) {
        point = {point.x_m - lowest.x_m, point.y_m - lowest.y_m};
    };
    for (std::size_t k = 1; k <= count; ++k) {
        moved(plan.upstream_node[k - 1]);
        if (network.is_outfall(k)) moved(plan.outfall[k - 1]);
    }
    plan.lowest = {0, 0};
    plan.highest = {highest.x_m - lowest.x_m, highest.y_m - lowest.y_m};
    return plan;
}

}  // namespace stormsewer
