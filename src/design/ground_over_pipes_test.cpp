// The ground that follows the pipes, for a system without ground levels:
// laid on it, every line has the least cover at both ends, no drop, its
// crowns aligned with the lines it meets, and each outfall's invert at 0 m.
#include "design/ground_over_pipes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stormsewer {
namespace {

struct Line {
    std::int16_t kind;
    float length_m;
    float diameter_m;
    float slope;
};

LineStorage storage_of(const std::vector<Line>& lines) {
    LineStorage storage;
    for (const Line& line : lines) {
        LineRecord record;
        record.label = "L" + std::to_string(storage.size() + 1);
        record.kind = line.kind;
        record.length_m = line.length_m;
        LineResult result;
        result.diameter_m = line.diameter_m;
        result.slope = line.slope;
        storage.records.add(record);
        storage.results.push_back(result);
    }
    return storage;
}

struct NetworkCase {
    const char* name;
    std::vector<Line> lines;
    std::size_t outfalls;
};

const NetworkCase NETWORKS[] = {
    {"two branches into the main lines",
     {{EXT, 140, 0.7f, 0.0012f}, {INT, 110, 0.8f, 0.001f}, {EXT, 95, 0.6f, 0.0015f},
      {INT, 180, 0.8f, 0.001f}, {MAIN, 210, 1.3f, 0.0006f}, {MAIN, 265, 1.3f, 0.0005f}},
     1},
    // A branch ends wider than the main line it meets.
    {"a main line narrower than a branch",
     {{EXT, 50, 1.2f, 0.002f}, {EXT, 80, 0.5f, 0.01f}, {MAIN, 120, 1.0f, 0.003f}},
     1},
    // Kinds that gather a MAIN line into a later INT line.
    {"a main line inside a branch",
     {{EXT, 60, 0.4f, 0.01f}, {INT, 60, 0.5f, 0.008f}, {EXT, 70, 0.4f, 0.01f},
      {INT, 40, 0.6f, 0.005f}, {MAIN, 90, 0.8f, 0.004f}, {INT, 30, 0.8f, 0.004f}},
     1},
    {"two outfalls",
     {{EXT, 60, 0.4f, 0.01f}, {INT, 60, 0.5f, 0.008f}, {EXT, 70, 0.6f, 0.01f},
      {INT, 40, 0.6f, 0.005f}},
     2},
};

TEST(GroundOverPipes, LaysEveryLineUnderTheLeastCoverWithoutADrop) {
    for (const NetworkCase& c : NETWORKS) {
        SCOPED_TRACE(c.name);
        const LineStorage storage = storage_of(c.lines);
        const SewerNetwork network = sewer_network(storage);
        const double cover = 1.25;
        const std::vector<PipeLevels> laid =
            lay_pipes(storage, network, ground_over_pipes(storage, network, cover), cover);
        std::size_t outfalls = 0;
        for (std::size_t k = 1; k <= storage.size(); ++k) {
            const PipeLevels& pipe = laid[k - 1];
            const double diameter = storage.result(k).diameter_m;
            EXPECT_NEAR(pipe.cover_up_m, cover, 1e-9) << k;
            EXPECT_NEAR(pipe.cover_down_m, cover, 1e-9) << k;
            EXPECT_NEAR(pipe.drop_m, 0, 1e-9) << k;
            EXPECT_NEAR(pipe.invert_up_m - pipe.invert_down_m,
                        static_cast<double>(storage.result(k).slope) * storage.record(k).length_m,
                        1e-9);
            for (const std::size_t j : network.upstream(k)) {
                EXPECT_NEAR(laid[j - 1].invert_down_m + storage.result(j).diameter_m,
                            pipe.invert_up_m + diameter, 1e-9)
                    << j << " into " << k;
            }
            if (network.is_outfall(k)) {
                ++outfalls;
                EXPECT_NEAR(pipe.invert_down_m, 0, 1e-9) << k;
            }
        }
        EXPECT_EQ(outfalls, c.outfalls);
    }
}

}  // namespace
}  // namespace stormsewer
