// The running sums of the catchment and of the base VO against the sums
// written out over each line's range, on random systems of every kind: the
// results must be identical to the bit.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "hydrology/catchment.h"
#include "hydrology/storage_iteration.h"

namespace stormsewer {
namespace {

constexpr float V0 = 12.5f;

struct LiteralLine {
    float total_surface_ha;
    float phi_tot;
    float base_vo;
};

float add_to_sum(float sum, double term) {
    return static_cast<float>(static_cast<double>(sum) + term);
}

// Line k by the table of kinds: EXT alone; INT from the most recent EXT line
// (from line 1 before any); every other kind from line 1. Sums over the whole
// range, from 0, in ascending order.
LiteralLine literal_line(const LineStorage& storage, const std::vector<double>& volumes,
                         std::size_t k) {
    const LineRecord& record = storage.record(k);
    std::size_t first = 1;
    if (record.kind == INT) {
        for (std::size_t j = k; j >= 1; --j) {
            if (storage.record(j).kind == EXT) {
                first = j;
                break;
            }
        }
    }
    if (record.kind == EXT) first = k;

    LiteralLine line{};
    if (record.kind == EXT) {
        line.total_surface_ha = record.surface_ha;
        line.phi_tot = record.phi;
    } else {
        float surface = 0;
        float weighted = 0;
        for (std::size_t j = first; j <= k; ++j) {
            const LineRecord& other = storage.record(j);
            surface = add_to_sum(surface, other.surface_ha);
            weighted = add_to_sum(weighted, static_cast<double>(other.surface_ha) * other.phi);
        }
        line.total_surface_ha = surface;
        line.phi_tot = static_cast<float>(static_cast<double>(weighted) / surface);
    }

    line.base_vo = V0;
    if (first < k) {
        float volume = 0;
        for (std::size_t j = first; j < k; ++j) {
            volume = add_to_sum(volume, volumes[j - 1]);
        }
        line.base_vo = static_cast<float>(static_cast<double>(volume) / line.total_surface_ha +
                                          static_cast<double>(V0));
    }
    return line;
}

// A system and the final VOP of each of its lines, as their designs would
// leave them.
struct RandomSystem {
    LineStorage storage;
    std::vector<double> volumes;
};

RandomSystem random_system(std::mt19937& random) {
    std::uniform_int_distribution<std::size_t> line_count(1, 200);
    // Mostly INT lines so that branches grow long, then the other kinds.
    std::discrete_distribution<int> kind_index({2, 6, 2, 1, 1});
    const std::int16_t kinds[] = {EXT, INT, MAIN, 5, -1};
    std::uniform_real_distribution<float> surface(0.0f, 3.0f);
    std::uniform_real_distribution<float> phi(0.0f, 1.0f);
    std::uniform_real_distribution<double> volume(0.0, 5000.0);
    std::bernoulli_distribution zero_surface(0.02);

    RandomSystem system;
    LineStorage& storage = system.storage;
    const std::size_t count = line_count(random);
    for (std::size_t j = 0; j < count; ++j) {
        LineRecord record;
        record.kind = kinds[kind_index(random)];
        record.surface_ha = zero_surface(random) ? 0.0f : surface(random);
        record.phi = phi(random);
        record.length_m = 100;
        storage.records.add(record);
        storage.results.push_back(LineResult{});
        system.volumes.push_back(volume(random));
    }
    return system;
}

TEST(RunningSums, BitIdenticalToTheLiteralSums) {
    std::mt19937 random(20240611);
    SystemParameters parameters;
    parameters.v0 = V0;
    for (int system = 0; system < 300; ++system) {
        const RandomSystem random_lines = random_system(random);
        const LineStorage& storage = random_lines.storage;
        Catchment catchment;
        StorageIteration iteration;
        for (std::size_t k = 1; k <= storage.size(); ++k) {
            const LineCatchment figures = accumulate_catchment(storage.record(k), k, catchment);
            start_storage_iteration(iteration, parameters, storage.record(k), k, catchment,
                                    figures.total_surface_ha);
            add_pipe_volume(catchment, random_lines.volumes[k - 1]);

            const LiteralLine literal = literal_line(storage, random_lines.volumes, k);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(figures.total_surface_ha),
                      std::bit_cast<std::uint32_t>(literal.total_surface_ha))
                << "system " << system << " line " << k;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(figures.phi_tot),
                      std::bit_cast<std::uint32_t>(literal.phi_tot))
                << "system " << system << " line " << k;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(iteration.base_vo),
                      std::bit_cast<std::uint32_t>(literal.base_vo))
                << "system " << system << " line " << k;
        }
    }
}

}  // namespace
}  // namespace stormsewer
