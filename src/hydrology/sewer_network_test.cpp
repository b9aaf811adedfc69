// Who flows into whom, from the kinds alone, on small systems whose drawing
// an engineer would make by hand.
#include "hydrology/sewer_network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stormsewer {
namespace {

// Only the records are filled, as sewer_network reads nothing but the number of lines and their
// kinds. The name and the other figures are filler.
LineStorage lines_of_kinds(const std::vector<std::int16_t>& kinds) {
    LineStorage storage;
    for (std::size_t k = 1; k <= kinds.size(); ++k) {
        storage.records.add({"L" + std::to_string(k), 1, 100, 0.5f, kinds[k - 1]});
    }
    return storage;
}

using Lines = std::vector<LineNumber>;

TEST(SewerNetwork, EachLineFlowsIntoTheFirstLaterLineThatGathersIt) {
    const struct {
        const char* name;
        std::vector<std::int16_t> kinds;
        Lines flows_into;            // entry k - 1 for line k, 0 at an outfall
        std::vector<Lines> inflows;  // the lines flowing into each line, in file order
    } cases[] = {
        {"one line: a head at an outfall", {EXT}, {0}, {{}}},
        {"a branch: each line into the next", {EXT, INT, INT}, {2, 3, 0}, {{}, {1}, {2}}},
        {"two branches meeting at a MAIN line",
         {EXT, INT, EXT, INT, MAIN},
         {2, 5, 4, 5, 0},
         {{}, {1}, {}, {3}, {2, 4}}},
        {"MAIN lines after the branches: the first gathers them, the next the first",
         {EXT, INT, INT, EXT, INT, INT, MAIN, MAIN},
         {2, 3, 7, 5, 6, 7, 8, 0},
         {{}, {1}, {2}, {}, {4}, {5}, {3, 6}, {7}}},
        {"an INT line after a MAIN line gathers it, its branch started before",
         {EXT, INT, MAIN, INT},
         {2, 3, 4, 0},
         {{}, {1}, {2}, {3}}},
        {"a second outfall: a branch that no later line gathers",
         {EXT, INT, EXT, INT},
         {2, 0, 4, 0},
         {{}, {1}, {}, {3}}},
        {"an INT line before any EXT line gathers from line 1",
         {INT, INT, EXT, MAIN},
         {2, 4, 4, 0},
         {{}, {1}, {}, {2, 3}}},
        {"a head right after a MAIN line starts a branch of its own",
         {EXT, MAIN, EXT, INT, MAIN},
         {2, 5, 4, 5, 0},
         {{}, {1}, {}, {3}, {2, 4}}},
        {"a kind other than 0 and 1 gathers as a MAIN line",
         {EXT, EXT, 7, -1},
         {3, 3, 4, 0},
         {{}, {}, {1, 2}, {3}}},
    };
    for (const auto& c : cases) {
        const SewerNetwork network = sewer_network(lines_of_kinds(c.kinds));
        ASSERT_EQ(c.kinds.size(), network.size()) << c.name;
        EXPECT_EQ(c.flows_into, network.flows_into) << c.name;
        for (std::size_t k = 1; k <= c.kinds.size(); ++k) {
            // A span has no equality operator, so its lines are copied into a vector to be
            // compared.
            const auto upstream = network.upstream(k);
            EXPECT_EQ(c.inflows[k - 1], Lines(upstream.begin(), upstream.end()))
                << c.name << ", line " << k;
            EXPECT_EQ(c.inflows[k - 1].empty(), network.is_head(k)) << c.name << ", line " << k;
            EXPECT_EQ(c.flows_into[k - 1] == 0, network.is_outfall(k)) << c.name << ", line " << k;
        }
        // Built from the table's own flows_into, not the network's, so that outfall_lines is held
        // to the hand-written answer.
        Lines outfalls;
        for (std::size_t k = 1; k <= c.kinds.size(); ++k) {
            if (c.flows_into[k - 1] == 0) outfalls.push_back(static_cast<LineNumber>(k));
        }
        EXPECT_EQ(outfalls, outfall_lines(network)) << c.name;
    }
}

// Large systems of random kinds, some with long runs of one kind (many
// branch ends waiting for a MAIN line, lines of other kinds): each line's
// inflows are exactly the lines that flow into it, in file order, whatever
// the bucket they fall in.
TEST(SewerNetwork, EveryLinesInflowsAreTheLinesFlowingIntoIt) {
    // A fixed start gives the same systems on every run. The product wraps modulo 2^32, and the
    // lowest 8 bits are dropped because in a generator of this form they repeat with short
    // periods.
    std::uint32_t state = 12345;
    const auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    for (const std::uint32_t run_length : {1u, 3u, 40u}) {
        std::vector<std::int16_t> kinds;
        while (kinds.size() < 3000) {
            const std::uint32_t pick = next(10);
            const std::int16_t kind = pick < 4 ? EXT : pick < 8 ? INT : pick < 9 ? MAIN : 7;
            // A run has 1 to run_length lines. The size test cuts the last one short, so each
            // system has exactly 3000 lines in 188 buckets, the last covering only 8 of them.
            for (std::uint32_t i = next(run_length) + 1; i > 0 && kinds.size() < 3000; --i)
                kinds.push_back(kind);
        }
        const SewerNetwork network = sewer_network(lines_of_kinds(kinds));
        // Entry 0 stays empty, as lines count from 1. Filling in ascending j leaves each list in
        // file order, which upstream must match.
        std::vector<Lines> flowing_in(kinds.size() + 1);
        for (std::size_t j = 1; j <= kinds.size(); ++j) {
            const std::size_t down = network.downstream(j);
            // A line flows only into a later one, so a walk downstream cannot loop.
            ASSERT_TRUE(down == 0 || down > j) << "line " << j;
            if (down != 0) flowing_in[down].push_back(static_cast<LineNumber>(j));
        }
        for (std::size_t k = 1; k <= kinds.size(); ++k) {
            const auto upstream = network.upstream(k);
            ASSERT_EQ(flowing_in[k], Lines(upstream.begin(), upstream.end()))
                << "runs of " << run_length << ", line " << k;
            ASSERT_EQ(flowing_in[k].empty(), network.is_head(k));
        }
    }
}

// With no lines there are no buckets, yet inflow_bucket_start still holds one 0, which
// sewer_network reads as the length of inflow_lines.
TEST(SewerNetwork, NoLinesNoNetwork) {
    const SewerNetwork network = sewer_network(LineStorage{});
    EXPECT_EQ(0u, network.size());
    EXPECT_TRUE(outfall_lines(network).empty());
}

}  // namespace
}  // namespace stormsewer
