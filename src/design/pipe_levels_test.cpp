// The lines laid on the ground, on small tables worked out by hand: the least
// cover at either end, crowns aligned where the ground allows, a drop where
// it does not.
#include "design/pipe_levels.h"

#include <gtest/gtest.h>

#include <vector>

namespace stormsewer {
namespace {

// The cases fill these fields by position, so their order must match the braces of the table. D, i
// and L are singles and the ground levels doubles, as lay_pipes receives them.
struct Line {
    std::int16_t kind;
    float length_m, diameter_m, slope;
    double ground_up_m, ground_down_m;
};

// The levels expected for one line, also filled by position, with the drop last.
struct Laid {
    double invert_up_m, invert_down_m, cover_up_m, cover_down_m, drop_m;
};

TEST(PipeLevels, LaidFromTheGroundTheCoverAndTheDesign) {
    // In the drop case the second line could align at 98.3, but its downstream ground allows only
    // 98 - 1 - 0.5 + 0.2 = 96.7, hence the drop of 1.6. In the last case both limits of the MAIN
    // line meet at 7.6, so it has no drop, and the EXT line after it starts afresh as a head.
    const struct {
        const char* name;
        double cover_m;
        std::vector<Line> lines;
        std::vector<Laid> laid;
    } cases[] = {
        {"a rising ground: the upstream cover holds, the next line's crown is aligned",
         1.0,
         {{EXT, 100, 0.5f, 0.002f, 100.0, 100.5}, {INT, 100, 0.6f, 0.002f, 100.5, 100.4}},
         {{98.5, 98.3, 1.0, 1.7, 0}, {98.2, 98.0, 1.7, 1.8, 0}}},
        {"a steep fall: the downstream cover holds, the upstream end lies deep",
         1.0,
         {{EXT, 100, 0.5f, 0.002f, 100.0, 97.0}},
         {{95.7, 95.5, 3.8, 1.0, 0}}},
        {"a drop: the ground falls away below the crown arriving",
         1.0,
         {{EXT, 100, 0.5f, 0.002f, 100.0, 100.0}, {INT, 100, 0.5f, 0.002f, 100.0, 98.0}},
         {{98.5, 98.3, 1.0, 1.2, 0}, {96.7, 96.5, 2.8, 1.0, 1.6}}},
        {"two branches meeting: the lower crown arriving is the one aligned",
         1.0,
         {{EXT, 100, 0.5f, 0.002f, 100.0, 100.0},
          {EXT, 100, 0.3f, 0.004f, 101.0, 100.5},
          {MAIN, 100, 0.6f, 0.001f, 100.5, 100.4}},
         {{98.5, 98.3, 1.0, 1.2, 0}, {99.6, 99.2, 1.1, 1.0, 0}, {98.2, 98.1, 1.7, 1.7, 0}}},
        {"a larger least cover, at the head of a branch after a MAIN line",
         1.5,
         {{EXT, 50, 0.4f, 0.01f, 10.0, 10.0},
          {MAIN, 50, 0.4f, 0.01f, 10.0, 9.0},
          {EXT, 80, 0.3f, 0.005f, 12.0, 11.0}},
         {{8.1, 7.6, 1.5, 2.0, 0}, {7.6, 7.1, 2.0, 1.5, 0}, {9.6, 9.2, 2.1, 1.5, 0}}},
    };
    for (const auto& c : cases) {
        // Storage and ground are new for each case, so line numbers start again from 1.
        LineStorage storage;
        std::vector<GroundLevels> ground;
        for (const Line& line : c.lines) {
            // Of the record, lay_pipes reads only the length; the kind is there for the network.
            // Record, result and ground are added together, so that entry k - 1 of each belongs to
            // line k.
            storage.records.add({"L", 1, line.length_m, 0.5f, line.kind});
            LineResult result;
            result.diameter_m = line.diameter_m;
            result.slope = line.slope;
            storage.results.push_back(result);
            ground.push_back({line.ground_up_m, line.ground_down_m});
        }
        const std::vector<PipeLevels> pipes =
            lay_pipes(storage, sewer_network(storage), ground, c.cover_m);
        // A failed size check must stop the test here, because the loop below indexes the expected
        // levels by the number of pipes.
        ASSERT_EQ(c.laid.size(), pipes.size()) << c.name;
        // The singles of D and i are not the decimals of the table: a micrometre apart.
        constexpr double NEAR = 1e-6;
        for (std::size_t k = 0; k < pipes.size(); ++k) {
            const PipeLevels& pipe = pipes[k];
            const Laid& laid = c.laid[k];
            // The ground levels are doubles copied unchanged, so they are compared exactly.
            EXPECT_EQ(c.lines[k].ground_up_m, pipe.ground_up_m) << c.name << ", line " << k + 1;
            EXPECT_EQ(c.lines[k].ground_down_m, pipe.ground_down_m) << c.name << ", line " << k + 1;
            EXPECT_NEAR(laid.invert_up_m, pipe.invert_up_m, NEAR) << c.name << ", line " << k + 1;
            EXPECT_NEAR(laid.invert_down_m, pipe.invert_down_m, NEAR)
                << c.name << ", line " << k + 1;
            EXPECT_NEAR(laid.cover_up_m, pipe.cover_up_m, NEAR) << c.name << ", line " << k + 1;
            EXPECT_NEAR(laid.cover_down_m, pipe.cover_down_m, NEAR) << c.name << ", line " << k + 1;
            // The drop is a difference of two computed levels, so even an expected 0 needs the
            // tolerance.
            EXPECT_NEAR(laid.drop_m, pipe.drop_m, NEAR) << c.name << ", line " << k + 1;
        }
    }
}

}  // namespace
}  // namespace stormsewer
