// The warnings of what the kinds describe: outfalls beyond the first, and
// S tot. that is not the line's own surface plus what flows into it.
#include "hydrology/network_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stormsewer {
namespace {

// Line k drains k ha, so that every sum tells which lines it holds.
LineStorage lines_of_kinds(const std::vector<std::int16_t>& kinds) {
    LineStorage storage;
    for (std::size_t k = 1; k <= kinds.size(); ++k) {
        storage.records.add(
            {"L" + std::to_string(k), static_cast<float>(k), 100, 0.5f, kinds[k - 1]});
    }
    return storage;
}

TEST(NetworkWarnings, OutfallsAndSurfacesThatDoNotAddUp) {
    const struct {
        const char* name;
        std::vector<std::int16_t> kinds;
        std::vector<NetworkWarning> warnings;
    } cases[] = {
        {"a tree: two branches and the main lines", {EXT, INT, EXT, INT, MAIN, MAIN}, {}},
        {"an INT line after a MAIN line of its own branch", {EXT, INT, MAIN, INT}, {}},
        {"an INT line before any EXT line", {INT, INT, EXT, MAIN}, {}},
        {"a second outfall, told at the first",
         {EXT, INT, EXT, INT},
         {{2, "the lines end at 2 outfalls, not one: no later line gathers L2 and L4"}}},
        {"an INT line after a MAIN line that gathered another branch",
         {EXT, INT, EXT, INT, MAIN, INT},
         {{6,
           "S tot. of L6 (18 ha) is not its own surface (6 ha) plus the S tot. of L5, which "
           "flows into it (15 ha): the kinds do not describe a tree"}}},
        {"an INT line whose branch started after lines the MAIN line before it gathered",
         {EXT, EXT, MAIN, INT},
         {{4,
           "S tot. of L4 (9 ha) is not its own surface (4 ha) plus the S tot. of L3, which "
           "flows into it (6 ha): the kinds do not describe a tree"}}},
        {"both, in the order of the lines, the outfalls first at a line",
         {EXT, INT, EXT, MAIN, INT, EXT},
         {{5, "the lines end at 2 outfalls, not one: no later line gathers L5 and L6"},
          {5,
           "S tot. of L5 (12 ha) is not its own surface (5 ha) plus the S tot. of L4, which "
           "flows into it (10 ha): the kinds do not describe a tree"}}},
    };
    for (const auto& c : cases) {
        const LineStorage storage = lines_of_kinds(c.kinds);
        const std::vector<NetworkWarning> warnings =
            network_warnings(storage, sewer_network(storage));
        ASSERT_EQ(c.warnings.size(), warnings.size()) << c.name;
        for (std::size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_EQ(c.warnings[i].line, warnings[i].line) << c.name;
            EXPECT_EQ(c.warnings[i].message, warnings[i].message) << c.name;
        }
    }
}

TEST(NetworkWarnings, ManyOutfallsNameTheFirstAndCountTheRest) {
    const LineStorage storage = lines_of_kinds(std::vector<std::int16_t>(12, EXT));
    const std::vector<NetworkWarning> warnings = network_warnings(storage, sewer_network(storage));
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(1u, warnings[0].line);
    EXPECT_EQ(
        "the lines end at 12 outfalls, not one: no later line gathers L1, L2, L3, L4, L5, "
        "L6, L7, L8, L9 and 3 more",
        warnings[0].message);
}

// Many surfaces summed in two groupings (the MAIN line's and its branches')
// still add up; a line of 1 m2 missing from a system of 1 km2 does not.
TEST(NetworkWarnings, RoundingIsNoWarningButASmallLineMissingIs) {
    LineStorage tree;
    for (int branch = 0; branch < 200; ++branch) {
        tree.records.add({"E", 0.1f * static_cast<float>(branch % 7 + 1), 100, 0.5f, EXT});
        for (int k = 0; k < 9; ++k) tree.records.add({"I", 0.37f, 100, 0.5f, INT});
    }
    tree.records.add({"M", 1.3f, 100, 0.5f, MAIN});
    EXPECT_TRUE(network_warnings(tree, sewer_network(tree)).empty());

    LineStorage missing;
    missing.records = {{"A", 0.0001f, 100, 0.5f, EXT},
                       {"B", 5000, 100, 0.5f, EXT},
                       {"M", 5000, 100, 0.5f, MAIN},
                       {"C", 1, 100, 0.5f, INT}};
    const std::vector<NetworkWarning> warnings = network_warnings(missing, sewer_network(missing));
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(4u, warnings[0].line);
}

}  // namespace
}  // namespace stormsewer
