// A designed system of any size, made up without a run: branches of an EXT
// line and INT lines, then main lines, with lengths, diameters, fillings,
// speeds and slopes of the usual ranges, the same for the same size.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "design/pipe_levels.h"
#include "hydrology/sewer_network.h"
#include "input/line_storage.h"

namespace stormsewer::testing_support {

inline constexpr float CATALOGUE[] = {0.3f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f,
                                      1.2f, 1.5f, 1.8f, 2.0f, 2.4f, 3.0f};

inline LineStorage generated_system(std::size_t lines, std::size_t branch_lines = 6) {
    std::uint32_t state = 20240611;
    const auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    LineStorage storage;
    const std::size_t main_from = lines - lines / 4;  // the last quarter: main lines
    std::size_t size = 0;
    for (std::size_t k = 1; k <= lines; ++k) {
        const bool main = k > main_from;
        const bool head = !main && (k - 1) % branch_lines == 0;
        if (head) size = next(3);
        if (main)
            size = std::min<std::size_t>(std::size(CATALOGUE) - 1, 5 + (k - main_from) / 6);
        else if (!head && next(3) == 0)
            size = std::min<std::size_t>(size + 1, 6);
        LineRecord record;
        record.label = (main ? "M" : "B") + std::to_string(k);
        record.length_m = static_cast<float>(20 + next(280));
        record.phi = 0.6f;
        record.kind = main ? MAIN : head ? EXT : INT;
        LineResult result;
        result.diameter_m = CATALOGUE[size];
        result.fill_ratio = 0.3f + static_cast<float>(next(60)) / 100;
        result.speed_ms = 0.8f + static_cast<float>(next(150)) / 100;
        result.slope = 0.001f + static_cast<float>(next(150)) / 10000;
        result.flow_ls = 50.0f * static_cast<float>(k);
        storage.records.add(record);
        storage.results.push_back(result);
    }
    return storage;
}

// The same system with each record as `change(k, record)` leaves it.
template <typename Change>
LineStorage with_records_changed(const LineStorage& storage, Change change) {
    LineStorage changed;
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        LineRecord record = storage.record(k);
        change(k, record);
        changed.records.add(record);
    }
    changed.results = storage.results;
    return changed;
}

// A made-up ground under a generated system: each line's ground falls
// along it by somewhat more or less than the line itself, now and then
// rising; where a line flows into another the ground is that of the node.
inline std::vector<GroundLevels> generated_ground(const LineStorage& storage,
                                                  const SewerNetwork& network) {
    std::uint32_t state = 977;
    const auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    std::vector<GroundLevels> ground(storage.size());
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        GroundLevels& here = ground[k - 1];
        const auto inflows = network.upstream(k);
        here.up_m = 150.0 + static_cast<double>(next(100)) / 10;
        for (const std::size_t j : inflows) {
            here.up_m = j == inflows.front() ? ground[j - 1].down_m
                                             : std::min(here.up_m, ground[j - 1].down_m);
        }
        const double fall =
            static_cast<double>(storage.result(k).slope) * storage.record(k).length_m;
        here.down_m = here.up_m - fall * (static_cast<double>(next(300)) / 100 - 0.5);
    }
    return ground;
}

}  // namespace stormsewer::testing_support
