// The schematic plan of the map: a row per branch and one for the main lines,
// the nodes at their distances along each row, every row ending beside the
// node it flows into or at its outfall.
#include "report/schematic_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stormsewer {
namespace {

// Gives each line an empty result beside its record, since the two lists are read by the same line
// number. `lengths` must be at least as long as `kinds`.
LineStorage storage_of(const std::vector<std::int16_t>& kinds, const std::vector<float>& lengths) {
    LineStorage storage;
    for (std::size_t at = 0; at < kinds.size(); ++at) {
        LineRecord record;
        record.label = "L" + std::to_string(at + 1);
        record.kind = kinds[at];
        record.length_m = lengths[at];
        storage.records.add(record);
        storage.results.push_back(LineResult{});
    }
    return storage;
}

// `kinds`, `lengths` and `rows` run in parallel, entry k - 1 for line k.
struct PlanCase {
    const char* name;
    std::vector<std::int16_t> kinds;
    std::vector<float> lengths;
    std::vector<std::size_t> rows;  // the row of each line
};

const PlanCase PLANS[] = {
    {"the example: two branches and the main lines",
     {EXT, INT, INT, EXT, INT, INT, MAIN, MAIN},
     {140, 110, 135, 95, 180, 160, 210, 265},
     {0, 0, 0, 1, 1, 1, 2, 2}},
    {"a main line gathered into a branch",
     {EXT, INT, EXT, INT, MAIN, INT},
     {60, 60, 70, 40, 90, 30},
     {0, 0, 1, 1, 2, 2}},
    {"two outfalls, a length that is no number",
     {EXT, INT, EXT, INT},
     {60, -5, 70, 40},
     {0, 0, 1, 1}},
};

TEST(SchematicPlan, RowsOfLinesEndingWhereTheyFlowIn) {
    for (const PlanCase& c : PLANS) {
        SCOPED_TRACE(c.name);
        const LineStorage storage = storage_of(c.kinds, c.lengths);
        const SewerNetwork network = sewer_network(storage);
        const SchematicPlan plan = schematic_plan(storage, network);
        EXPECT_EQ(plan.row_of_line, c.rows);

        double lengths = 0;
        std::size_t measured = 0;
        for (const float length : c.lengths) {
            if (length > 0) {
                lengths += length;
                ++measured;
            }
        }
        // The mean is over the positive lengths only: (60 + 70 + 40) / 3 in the third case. Every
        // case has such a length, so the divisor is not zero.
        EXPECT_DOUBLE_EQ(plan.row_spacing_m, lengths / static_cast<double>(measured));

        for (std::size_t k = 1; k <= storage.size(); ++k) {
            const PlanPoint& node = plan.upstream_node[k - 1];
            // The same rule as in the plan: a negative length takes no room along the row.
            const double length = std::max(c.lengths[k - 1], 0.0f);
            // Rows stand one under the other in file order.
            const double row_y =
                plan.highest.y_m - static_cast<double>(c.rows[k - 1]) * plan.row_spacing_m;
            // Row 0 is at the top. In the first case the spacing is 1295 / 8 = 161.875 m, so rows
            // 0, 1 and 2 stand at 323.75, 161.875 and 0.
            EXPECT_NEAR(node.y_m, row_y, 1e-9) << k;
            const PlanPoint& end = network.is_outfall(k)
                                       ? plan.outfall[k - 1]
                                       : plan.upstream_node[network.downstream(k) - 1];
            // Only the distance along x is the line's length; a line that flows into another row
            // also changes y, which is why y is compared for outfalls alone.
            EXPECT_NEAR(end.x_m - node.x_m, length, 1e-9) << k;
            if (network.is_outfall(k)) {
                EXPECT_NEAR(end.y_m, node.y_m, 1e-9) << k;
            }
            EXPECT_GE(node.x_m, 0);
            EXPECT_GE(node.y_m, 0);
            EXPECT_LE(node.x_m, plan.highest.x_m);
        }
        EXPECT_EQ(plan.lowest.x_m, 0);
        EXPECT_EQ(plan.lowest.y_m, 0);
    }
}

}  // namespace
}  // namespace stormsewer
