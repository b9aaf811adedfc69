// The SWMM 5 input file of a designed system (--swmm), run by the SWMM engine
// itself: the shipped example on the ground of data/ground_levels.csv and on
// a ground that follows its pipes, and a generated system of a few hundred
// lines, each run clean and read by the engine as designed; the storm's
// options; a file that cannot be written; and every other file unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "scenario_support.h"
#include "support/swmm_engine.h"

namespace {

using namespace e2e;
using stormsewer::testing_support::DesignedLine;
using stormsewer::testing_support::inp_sections;
using stormsewer::testing_support::report_number;

constexpr double EXAMPLE_KS = 80;

std::vector<std::string> fields_of_csv(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
         start = comma + 1) {
        fields.push_back(line.substr(start, comma - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

// The rows of the results table, by column name (the example's labels need
// no quotes).
std::vector<std::map<std::string, double>> csv_rows(const std::string& text) {
    const std::vector<std::string> lines = split_lines(text);
    std::vector<std::map<std::string, double>> rows;
    if (lines.empty()) return rows;
    const std::vector<std::string> header = fields_of_csv(lines[0]);
    for (std::size_t at = 1; at < lines.size(); ++at) {
        const std::vector<std::string> fields = fields_of_csv(lines[at]);
        std::map<std::string, double> row;
        for (std::size_t column = 2; column < fields.size() && column < header.size(); ++column) {
            row[header[column]] = report_number(fields[column]).value_or(NAN);
        }
        rows.push_back(row);
    }
    return rows;
}

// Where each line ends: the line it flows into (from 1), or 0 at an outfall.
struct SystemShape {
    std::vector<std::string> labels;
    std::vector<std::size_t> flows_into;
    std::vector<double> surface_m2;
    std::vector<double> phi;
};

const SystemShape EXAMPLE = {
    {"A1", "A2", "A3", "B1", "B2", "B3", "M1", "M2"},
    {2, 3, 7, 5, 6, 7, 8, 0},
    {18500, 12000, 22400, 9800, 26000, 15500, 7200, 31000},
    {0.65, 0.55, 0.6, 0.75, 0.45, 0.5, 0.7, 0.4},
};

// What the engine should read of each line: the design from the results
// table; the levels from its columns with --levels, or else laid as on a
// ground that follows the pipes, every outfall's invert at 0 m, the crowns
// aligned where lines meet and the ground `cover` over the crowns.
std::vector<DesignedLine> designed_lines(const SystemShape& shape,
                                         const std::vector<std::map<std::string, double>>& rows,
                                         bool with_levels, double cover) {
    const std::size_t count = shape.labels.size();
    std::vector<double> invert_up(count), invert_down(count), ground_up(count);
    for (std::size_t k = count; k >= 1; --k) {
        const auto& row = rows[k - 1];
        if (with_levels) {
            invert_up[k - 1] = row.at("invert_up_m");
            invert_down[k - 1] = row.at("invert_down_m");
            ground_up[k - 1] = row.at("ground_up_m");
            continue;
        }
        const std::size_t down = shape.flows_into[k - 1];
        const double crown_down =
            down == 0 ? row.at("diameter_m") : invert_up[down - 1] + rows[down - 1].at("diameter_m");
        invert_down[k - 1] = crown_down - row.at("diameter_m");
        invert_up[k - 1] = invert_down[k - 1] + row.at("slope") * row.at("length_m");
        ground_up[k - 1] = invert_up[k - 1] + row.at("diameter_m") + cover;
    }
    std::vector<DesignedLine> lines(count);
    for (std::size_t k = 1; k <= count; ++k) {
        const auto& row = rows[k - 1];
        DesignedLine& line = lines[k - 1];
        line.id = shape.labels[k - 1];
        const std::size_t down = shape.flows_into[k - 1];
        line.to_node = down == 0 ? line.id + stormsewer::testing_support::OUTFALL_SUFFIX
                                 : shape.labels[down - 1];
        line.length_m = row.at("length_m");
        line.diameter_m = row.at("diameter_m");
        line.fall_m = row.at("slope") * row.at("length_m");
        line.roughness = 1 / EXAMPLE_KS;
        line.surface_ha = shape.surface_m2[k - 1] / 10000;
        line.impervious_percent = 100 * shape.phi[k - 1];
        if (down == 0) line.outfall_invert_m = invert_down[k - 1];
        double invert = invert_up[k - 1];
        double crown = invert_up[k - 1] + line.diameter_m;
        for (std::size_t j = 1; j <= count; ++j) {
            if (shape.flows_into[j - 1] != k) continue;
            invert = std::min(invert, invert_down[j - 1]);
            crown = std::max(crown, invert_down[j - 1] + rows[j - 1].at("diameter_m"));
        }
        line.junction_invert_m = invert;
        line.junction_depth_m = std::max(ground_up[k - 1], crown + 0.001) - invert;
    }
    return lines;
}

std::map<std::string, std::string> example_files(bool with_levels) {
    std::map<std::string, std::string> files = {
        {"input_system.dat", shipped("input_system.dat")},
        {"circular_duct.dat", shipped("circular_duct.dat")}};
    if (with_levels) files["ground_levels.csv"] = shipped("ground_levels.csv");
    return files;
}

struct ExampleCase {
    const char* name;
    std::vector<std::string> arguments;
    bool with_levels;
    double cover;
};

const ExampleCase EXAMPLE_CASES[] = {
    {"SpeedOnTheGround", {"--speed", "1", "--levels", "ground_levels.csv"}, true, 1.0},
    {"SpeedOverThePipes", {"--speed", "1"}, false, 1.0},
    {"ShearOnTheGround", {"--shear", "2.5", "--levels", "ground_levels.csv"}, true, 1.0},
    {"SlopeOverThePipesDeeper", {"--slope", "0.004", "--cover", "1.5"}, false, 1.5},
    {"SlopeOnTheGroundDeeper",
     {"--slope", "0.004", "--levels", "ground_levels.csv", "--cover", "1.2"},
     true,
     1.2},
};

class SwmmExportOfTheExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(SwmmExportOfTheExample, RunsCleanInTheEngineAsDesignedAndChangesNothingElse) {
    SKIP_WITHOUT_SWMM_ENGINE();
    const ExampleCase& c = GetParam();
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--csv");
    // Without levels, --cover goes with --swmm only.
    std::vector<std::string> plain_arguments = arguments;
    const auto cover = std::find(plain_arguments.begin(), plain_arguments.end(), "--cover");
    if (!c.with_levels && cover != plain_arguments.end()) plain_arguments.erase(cover, cover + 2);
    const auto plain = run_program(std::string("swmm_plain_") + c.name,
                                   example_files(c.with_levels), "", plain_arguments);
    arguments.push_back("--swmm");
    const auto run =
        run_program(std::string("swmm_") + c.name, example_files(c.with_levels), "", arguments);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.console, plain.console);
    EXPECT_EQ(run.errors, plain.errors);
    auto files = run.files();
    ASSERT_EQ(files.count("line_from_A1_to_M2.inp"), 1u);
    files.erase("line_from_A1_to_M2.inp");
    EXPECT_EQ(files, plain.files()) << "every other file as without --swmm";

    const auto engine = stormsewer::testing_support::run_swmm(run.folder / "line_from_A1_to_M2.inp");
    stormsewer::testing_support::expect_clean_run(engine);
    const auto rows = csv_rows(run.file("line_from_A1_to_M2.csv"));
    ASSERT_EQ(rows.size(), EXAMPLE.labels.size());
    stormsewer::testing_support::expect_as_designed(
        engine, designed_lines(EXAMPLE, rows, c.with_levels, c.cover));
    // The storm has drained: what stays in the pipes at the end is a small
    // part of what came in.
    const auto inflow = engine.continuity_value("Flow Routing Continuity", "Wet Weather Inflow");
    const auto stored = engine.continuity_value("Flow Routing Continuity", "Final Stored Volume");
    ASSERT_TRUE(inflow && stored);
    EXPECT_LT(*stored, 0.01 * *inflow);
}

INSTANTIATE_TEST_SUITE_P(Modes, SwmmExportOfTheExample, ::testing::ValuesIn(EXAMPLE_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// A system of `lines` lines in branches of six (an EXT line and five INT
// lines), then a quarter of main lines, and where each line flows.
SystemShape generated_shape(std::size_t lines, SystemFile& system) {
    SystemShape shape;
    system.ks = "80";
    system.a = "50";
    system.n = "0.4";
    system.variability = "1";
    system.tolerance = "0.1";
    system.lines.clear();
    const std::size_t main_from = lines - lines / 4;
    for (std::size_t k = 1; k <= lines; ++k) {
        const bool main = k > main_from;
        const bool head = !main && (k - 1) % 6 == 0;
        const std::string label = (main ? "M" : "B") + std::to_string(k);
        const int surface = 500 + static_cast<int>((k * 7919) % 3500);
        const int length = 20 + static_cast<int>((k * 104729) % 280);
        const double phi = 0.3 + 0.1 * static_cast<double>(k % 5);
        system.lines.push_back({label, std::to_string(surface), std::to_string(length),
                                std::to_string(phi), main ? "2" : head ? "0" : "1"});
        shape.labels.push_back(label);
        shape.surface_m2.push_back(surface);
        shape.phi.push_back(phi);
        // A branch ends at the first main line; the main lines run on to
        // the outfall.
        const bool branch_end = !main && (k % 6 == 0 || k == main_from);
        shape.flows_into.push_back(k == lines ? 0 : branch_end ? main_from + 1 : k + 1);
    }
    return shape;
}

TEST(SwmmExport, AGeneratedSystemOfThreeHundredLinesRunsCleanAsDesigned) {
    SKIP_WITHOUT_SWMM_ENGINE();
    SystemFile system;
    const SystemShape shape = generated_shape(300, system);
    const auto run = run_program("swmm_generated",
                                 {{"input_system.dat", system.text()},
                                  {"circular_duct.dat", shipped("circular_duct.dat")}},
                                 "", {"--speed", "1.5", "--csv", "--swmm"});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const auto engine = stormsewer::testing_support::run_swmm(run.folder / "line_from_B1_to_M300.inp");
    stormsewer::testing_support::expect_clean_run(engine);
    const auto rows = csv_rows(run.file("line_from_B1_to_M300.csv"));
    ASSERT_EQ(rows.size(), 300u);
    stormsewer::testing_support::expect_as_designed(engine,
                                                    designed_lines(shape, rows, false, 1.0));
}

TEST(SwmmExport, TheStormOfItsOptions) {
    const auto run = run_program("swmm_storm", example_files(false), "",
                                 {"--speed", "1", "--swmm", "--storm-minutes", "60",
                                  "--storm-step", "+10"});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::string file = run.file("line_from_A1_to_M2.inp");
    const auto sections = inp_sections(file);
    EXPECT_EQ(sections.at("[RAINGAGES]").at(0).at(2), "0:10");
    const auto& series = sections.at("[TIMESERIES]");
    ASSERT_EQ(series.size(), 7u);
    double depth = 0;
    for (std::size_t step = 0; step < 6; ++step) {
        depth += report_number(series[step][2]).value_or(NAN) * 10 / 60;
    }
    // h = a t^n over one hour: a, here 50 mm.
    EXPECT_NEAR(depth, 50, 1e-3);
    EXPECT_EQ(series[6][1], "1:00");
    EXPECT_NE(file.find(";; t in hours), a = 50 and n = 0.4 as read, 60 min in steps of 10 min,"),
              std::string::npos);
}

TEST(SwmmExport, AFileThatCannotBeWrittenEndsWithStatusOneAndKeepsTheRest) {
    auto files = example_files(false);
    files["line_from_A1_to_M2.inp"] = FOLDER;  // a folder holds the name
    const auto run = run_program("swmm_blocked", files, "", {"--speed", "1", "--swmm", "--csv"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.errors.find("stormsewer: cannot write line_from_A1_to_M2.inp: "),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(count_of(run.errors, "cannot write"), 1u);
    const auto written = run.files();
    EXPECT_EQ(written.at("line_from_A1_to_M2.inp"), FOLDER);
    EXPECT_NE(run.file("line_from_A1_to_M2.txt").find("Weighted mean of y/D"), std::string::npos);
    EXPECT_EQ(run.file("input_system_from_A1_to_M2.dat"), shipped("input_system.dat"));
    EXPECT_EQ(csv_rows(run.file("line_from_A1_to_M2.csv")).size(), 8u);
    // Nothing beside them: no temporary left.
    EXPECT_EQ(written.size(), 7u);
}

}  // namespace
