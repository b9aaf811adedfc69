// The SWMM 5 input file of a designed system: its IDs, its sections read
// back, and a generated system of a few hundred lines, laid on a ground with
// rises and steep falls, run by the engine itself.
#include "report/swmm_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "design/ground_over_pipes.h"
#include "support/file_bytes.h"
#include "support/generated_system.h"
#include "support/swmm_engine.h"

namespace stormsewer {
namespace {

using testing_support::DesignedLine;
using testing_support::inp_sections;

LineRecord record(std::string label, std::int16_t kind, float length_m = 100,
                  float surface_ha = 1, float phi = 0.5f) {
    LineRecord line;
    line.label = std::move(label);
    line.kind = kind;
    line.length_m = length_m;
    line.surface_ha = surface_ha;
    line.phi = phi;
    return line;
}

LineResult result(float diameter_m, float slope, float speed_ms = 1) {
    LineResult line;
    line.diameter_m = diameter_m;
    line.slope = slope;
    line.speed_ms = speed_ms;
    return line;
}

SystemParameters parameters() {
    SystemParameters p;
    p.title_lines = {"Test system", "for the engine"};
    p.ks = 80;
    p.a = 50;
    p.n = 0.4f;
    return p;
}

struct IdCase {
    std::vector<std::string> labels;
    std::vector<std::string> ids;
};

TEST(SwmmLineIds, LabelsMadeFreeOfSeparatorsAndUnique) {
    const std::string long_label(80, 'x');
    // 63 ASCII bytes, then a two-byte character across the 64-byte limit.
    const std::string across_limit = std::string(63, 'y') + "\xC3\xA9" + "z";
    const IdCase cases[] = {
        {{"A1", "A2"}, {"A1", "A2"}},
        {{"  A 1 ", "B\t2"}, {"A_1", "B_2"}},
        {{"a;b\"c", "[x]", "x[1]"}, {"a_b_c", "_x]", "x[1]"}},
        {{"", " "}, {"line_1", "line_2"}},
        {{"A1", "a1", "A1_2"}, {"A1", "a1_2", "A1_2_2"}},
        // The engine compares ASCII letters without case, other bytes as they are.
        {{"caf\xC3\xA9", "CAF\xC3\xA9"}, {"caf\xC3\xA9", "CAF\xC3\xA9_2"}},
        {{"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\x89"}, {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\x89"}},
        {{long_label, long_label}, {std::string(64, 'x'), std::string(64, 'x') + "_2"}},
        {{across_limit}, {std::string(63, 'y')}},
    };
    for (const IdCase& c : cases) {
        LineStorage storage;
        for (const std::string& label : c.labels) {
            storage.records.add(record(label, EXT));
            storage.results.push_back(result(0.5f, 0.01f));
        }
        EXPECT_EQ(swmm_line_ids(storage), c.ids) << c.labels.front();
    }
}

// Two branches into a main line; the second branch ends in a pipe wider than
// the main line, so its outlet lies below the main line's invert.
struct SmallSystem {
    LineStorage storage;
    SewerNetwork network;
    std::vector<PipeLevels> levels;
    std::string file;
};

SmallSystem small_system() {
    SmallSystem system;
    system.storage.records = {record("A 1", EXT, 120, 1.2f, 0.6f), record("B1", EXT, 80, 0, 0.5f),
                              record("M1", MAIN, 200, 0.8f, 1.5f)};
    system.storage.results = {result(0.5f, 0.004f), result(0.9f, 0.002f), result(0.8f, 0.003f)};
    system.network = sewer_network(system.storage);
    system.levels = lay_pipes(system.storage, system.network,
                              {{12, 11}, {11.5, 10.2}, {11, 10.5}}, DEFAULT_LEAST_COVER_M);
    system.file = swmm_input(parameters(), system.storage, system.network, system.levels,
                             DesignStorm{});
    return system;
}

TEST(SwmmInput, EachLineAJunctionAConduitAndItsSurface) {
    const SmallSystem system = small_system();
    const auto sections = inp_sections(system.file);
    const std::vector<PipeLevels>& levels = system.levels;

    // The junction of M1 lies at B1's outlet, below M1's own invert.
    ASSERT_LT(levels[1].invert_down_m, levels[2].invert_up_m);
    const auto& junction = sections.at("[JUNCTIONS]");
    ASSERT_EQ(junction.size(), 3u);
    const auto level_of = [](const std::string& text) {
        return testing_support::report_number(text).value_or(-1e9);
    };
    EXPECT_EQ(junction[0][0], "A_1");
    EXPECT_NEAR(level_of(junction[0][1]), levels[0].invert_up_m, 5e-5);
    EXPECT_NEAR(level_of(junction[0][2]), 12 - levels[0].invert_up_m, 1e-4);
    EXPECT_NEAR(levels[2].invert_up_m - levels[1].invert_down_m, 0.1, 1e-6);
    EXPECT_EQ(junction[2][0], "M1");
    EXPECT_NEAR(level_of(junction[2][1]), levels[1].invert_down_m, 5e-5);
    EXPECT_NEAR(level_of(junction[2][2]), 11 - levels[1].invert_down_m, 1e-4);

    const auto& conduits = sections.at("[CONDUITS]");
    ASSERT_EQ(conduits.size(), 3u);
    // Name, from, to, length, n, inlet offset, outlet offset, flows.
    EXPECT_EQ(conduits[0], (std::vector<std::string>{"A_1", "A_1", "M1", "120", "0.0125", "0",
                                                     conduits[0][6], "0", "0"}));
    EXPECT_NEAR(level_of(conduits[0][6]), levels[0].invert_down_m - levels[1].invert_down_m, 1e-4);
    EXPECT_EQ(conduits[1][6], "0") << "B1 ends at the junction's invert";
    EXPECT_NEAR(level_of(conduits[2][5]), levels[2].invert_up_m - levels[1].invert_down_m, 1e-4)
        << "M1 starts above its junction";
    EXPECT_EQ(conduits[2][2], "M1_outfall");
    EXPECT_EQ(sections.at("[OUTFALLS]").at(0)[0], "M1_outfall");
    EXPECT_NEAR(level_of(sections.at("[OUTFALLS]").at(0)[1]), levels[2].invert_down_m, 5e-5);
    EXPECT_EQ(sections.at("[XSECTIONS]").at(1),
              (std::vector<std::string>{"B1", "CIRCULAR", "0.9", "0", "0", "0", "1"}));

    // B1 has no surface; M1's PHI above 1 is all impervious.
    const auto& surfaces = sections.at("[SUBCATCHMENTS]");
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(surfaces[0], (std::vector<std::string>{"A_1_surface", "storm", "A_1", "1.2", "60",
                                                     "1200", "2", "0"}));
    EXPECT_EQ(surfaces[1][4], "100");
    EXPECT_EQ(sections.at("[SUBAREAS]").size(), 2u);
    EXPECT_EQ(sections.at("[INFILTRATION]").size(), 2u);
    EXPECT_EQ(sections.at("[COORDINATES]").size(), 4u);
    EXPECT_EQ(sections.at("[POLYGONS]").size(), 8u);
    EXPECT_EQ(system.file.find('\r'), std::string::npos);
}

std::string option_of(const std::map<std::string, std::vector<std::vector<std::string>>>& sections,
                      const std::string& name) {
    for (const auto& row : sections.at("[OPTIONS]")) {
        if (row.at(0) == name) return row.at(1);
    }
    return "missing";
}

TEST(SwmmInput, TheStormOnItsGageAndTheTitles) {
    SystemParameters with_odd_titles = parameters();
    with_odd_titles.title_lines = {"; not a comment", "[not a section]\tof\x01the system"};
    const SmallSystem system = small_system();
    DesignStorm storm;
    storm.duration_min = 60;
    storm.step_min = 10;
    const std::string file =
        swmm_input(with_odd_titles, system.storage, system.network, system.levels, storm);
    EXPECT_NE(file.find("[TITLE]\n_ not a comment\n_not a section] of the system\n"),
              std::string::npos);

    const auto sections = inp_sections(file);
    EXPECT_EQ(sections.at("[RAINGAGES]").at(0),
              (std::vector<std::string>{"storm", "INTENSITY", "0:10", "1.0", "TIMESERIES",
                                        "design_storm"}));
    const auto& series = sections.at("[TIMESERIES]");
    ASSERT_EQ(series.size(), 7u);
    const std::vector<double> intensities = chicago_intensities(50, 0.4f, storm);
    for (std::size_t step = 0; step < 6; ++step) {
        EXPECT_EQ(series[step][1], std::to_string(step / 6) + ":" + std::to_string(step % 6) + "0");
        EXPECT_NEAR(testing_support::report_number(series[step][2]).value_or(-1), intensities[step],
                    5e-5);
    }
    EXPECT_EQ(series[6], (std::vector<std::string>{"design_storm", "1:00", "0"}));
    const auto option = [&sections](const std::string& name) { return option_of(sections, name); };
    EXPECT_EQ(option("FLOW_UNITS"), "LPS");
    EXPECT_EQ(option("FLOW_ROUTING"), "DYNWAVE");
    EXPECT_EQ(option("REPORT_STEP"), "0:10:00");
    // The storm, then an hour at least for the water to drain.
    EXPECT_EQ(option("END_DATE"), "01/01/2000");
    EXPECT_EQ(option("END_TIME"), "2:00:00");

    // Two days of storm end on the third day, leap days counted.
    storm.duration_min = 2 * 1440;
    storm.step_min = 60;
    const auto two_days = inp_sections(
        swmm_input(parameters(), system.storage, system.network, system.levels, storm));
    EXPECT_EQ(option_of(two_days, "END_DATE"), "01/03/2000");
    EXPECT_EQ(option_of(two_days, "END_TIME"), "1:00:00");
}

// A generated system of `lines` lines with surfaces, laid on a ground that
// rises and falls steeply by turns, so that drops and deep covers show.
struct GeneratedSystem {
    LineStorage storage;
    SewerNetwork network;
    std::vector<PipeLevels> levels;
};

GeneratedSystem generated(std::size_t lines) {
    GeneratedSystem system;
    system.storage = testing_support::with_records_changed(
        testing_support::generated_system(lines), [](std::size_t k, LineRecord& record) {
            record.surface_ha = 0.05f + static_cast<float>(k % 7) * 0.03f;
            record.phi = 0.3f + static_cast<float>(k % 5) * 0.1f;
        });
    system.network = sewer_network(system.storage);
    // A slow fall with a wave of 6 m over it, at each end of each line.
    const auto ground_at = [](std::size_t end) {
        const double at = static_cast<double>(end);
        return 50 - 0.02 * at + 6 * std::sin(at / 3);
    };
    std::vector<GroundLevels> ground(lines);
    for (std::size_t k = 1; k <= lines; ++k) ground[k - 1] = {ground_at(k), ground_at(k + 1)};
    system.levels = lay_pipes(system.storage, system.network, ground, DEFAULT_LEAST_COVER_M);
    return system;
}

// What the engine should have read of each line.
std::vector<DesignedLine> designed_lines(const GeneratedSystem& system, double ks) {
    const std::vector<std::string> ids = swmm_line_ids(system.storage);
    std::vector<DesignedLine> lines;
    for (std::size_t k = 1; k <= system.storage.size(); ++k) {
        const LineRecord& record = system.storage.record(k);
        const LineResult& result = system.storage.result(k);
        const PipeLevels& pipe = system.levels[k - 1];
        DesignedLine line;
        line.id = ids[k - 1];
        line.length_m = record.length_m;
        line.diameter_m = result.diameter_m;
        line.fall_m = static_cast<double>(result.slope) * record.length_m;
        line.roughness = 1 / ks;
        line.surface_ha = record.surface_ha;
        line.impervious_percent = 100 * static_cast<double>(record.phi);
        double invert = pipe.invert_up_m;
        double crown = pipe.invert_up_m + result.diameter_m;
        for (const std::size_t j : system.network.upstream(k)) {
            invert = std::min(invert, system.levels[j - 1].invert_down_m);
            crown = std::max(crown,
                             system.levels[j - 1].invert_down_m + system.storage.result(j).diameter_m);
        }
        line.junction_invert_m = invert;
        // Over the highest crown that meets there, where that stands higher.
        line.junction_depth_m = std::max(pipe.ground_up_m, crown + 0.001) - invert;
        if (system.network.is_outfall(k)) {
            line.to_node = line.id + testing_support::OUTFALL_SUFFIX;
            line.outfall_invert_m = pipe.invert_down_m;
        } else {
            line.to_node = ids[system.network.downstream(k) - 1];
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(SwmmInputInTheEngine, AGeneratedSystemRunsCleanAndAsDesigned) {
    SKIP_WITHOUT_SWMM_ENGINE();
    const GeneratedSystem system = generated(300);
    // Where the ground falls steeply the lines are laid with drops, and the
    // main line starts narrower than some branches that end at it.
    EXPECT_TRUE(std::any_of(system.levels.begin(), system.levels.end(),
                            [](const PipeLevels& pipe) { return pipe.drop_m > 0.5; }));

    const std::filesystem::path folder = std::filesystem::current_path() / "swmm_generated";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path input = folder / "generated.inp";
    testing_support::write_file_bytes(
        input, swmm_input(parameters(), system.storage, system.network, system.levels,
                          DesignStorm{}));
    const testing_support::SwmmRun run = testing_support::run_swmm(input);
    testing_support::expect_clean_run(run);
    testing_support::expect_as_designed(run, designed_lines(system, parameters().ks));
}

}  // namespace
}  // namespace stormsewer
