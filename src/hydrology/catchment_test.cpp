#include "hydrology/catchment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "text/text_channel.h"

namespace stormsewer {
namespace {

struct LineInput {
    std::int16_t kind;
    float surface_ha;
    float phi;
};

LineStorage make_storage(const std::vector<LineInput>& lines) {
    LineStorage storage;
    for (const LineInput& line : lines) {
        LineRecord record;
        record.label = "L" + std::to_string(storage.size() + 1);
        record.surface_ha = line.surface_ha;
        record.length_m = 100;
        record.phi = line.phi;
        record.kind = line.kind;
        storage.records.add(record);
        storage.results.push_back(LineResult{});
    }
    return storage;
}

// Accumulates every line in order, as the run does.
Catchment accumulate_all(LineStorage& storage, std::vector<float>* phi_tots = nullptr,
                         std::vector<std::size_t>* branch_starts = nullptr) {
    Catchment catchment;
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        const LineCatchment figures = accumulate_catchment(storage.record(k), k, catchment);
        storage.result(k).total_surface_ha = figures.total_surface_ha;
        if (phi_tots != nullptr) phi_tots->push_back(figures.phi_tot);
        if (branch_starts != nullptr) branch_starts->push_back(catchment.branch_start);
    }
    return catchment;
}

std::string blanks(std::size_t count) { return std::string(count, ' '); }

// Surfaces 1, 2, 4, 8, ... ha: every S tot. is exact and names the set of
// lines it gathered (bit j-1 set for line j).
struct KindCase {
    const char* name;
    std::vector<std::int16_t> kinds;
    std::vector<float> expected_total_surface;
    std::vector<std::size_t> expected_branch_start;
};
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class AccumulationByKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(AccumulationByKind, GathersTheLinesOfItsRange) {
    const KindCase& c = GetParam();
    std::vector<LineInput> lines;
    float surface = 1;
    for (std::int16_t kind : c.kinds) {
        lines.push_back({kind, surface, 0.5f});
        surface *= 2;
    }
    LineStorage storage = make_storage(lines);
    std::vector<std::size_t> branch_starts;
    accumulate_all(storage, nullptr, &branch_starts);

    for (std::size_t k = 1; k <= storage.size(); ++k) {
        EXPECT_EQ(storage.result(k).total_surface_ha, c.expected_total_surface[k - 1])
            << "line " << k;
        EXPECT_EQ(branch_starts[k - 1], c.expected_branch_start[k - 1]) << "line " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Catchment, AccumulationByKind,
    ::testing::Values(
        KindCase{"OneBranchOfInts", {EXT, INT, INT, INT}, {1, 3, 7, 15}, {1, 1, 1, 1}},
        KindCase{"SecondBranchStartsOver", {EXT, INT, EXT, INT}, {1, 3, 4, 12}, {1, 1, 3, 3}},
        // The MAIN line between them does not end the branch of line 1.
        KindCase{"IntAfterMainKeepsItsBranch", {EXT, INT, MAIN, INT}, {1, 3, 7, 15}, {1, 1, 1, 1}},
        KindCase{"MainGathersFromLineOne",
                 {EXT, INT, EXT, INT, MAIN},
                 {1, 3, 4, 12, 31},
                 {1, 1, 3, 3, 3}},
        KindCase{"MainAsFirstLine", {MAIN, EXT, MAIN}, {1, 2, 7}, {0, 2, 2}},
        KindCase{"KindFiveIsMain", {EXT, INT, EXT, 5}, {1, 3, 4, 15}, {1, 1, 3, 3}},
        KindCase{"NegativeKindIsMain", {EXT, EXT, -4}, {1, 2, 7}, {1, 2, 2}},
        // No branch start yet: the INT lines gather from line 1.
        KindCase{"IntBeforeAnyExt", {INT, INT, EXT, INT}, {1, 3, 4, 12}, {0, 0, 3, 3}},
        KindCase{"ExtShowsItsOwnSurface", {MAIN, INT, EXT}, {1, 3, 4}, {0, 0, 3}}),
    [](const ::testing::TestParamInfo<KindCase>& test_info) {
        return std::string(test_info.param.name);
    });

TEST(Catchment, PhiTotIsTheSurfaceWeightedMean) {
    // 1 ha at 0.5 and 3 ha at 0.25: (0.5 + 0.75) / 4; then 4 ha at 1 on a
    // MAIN line: (1.25 + 4) / 8.
    LineStorage storage = make_storage({{EXT, 1, 0.5f}, {INT, 3, 0.25f}, {MAIN, 4, 1}});
    std::vector<float> phi_tots;
    accumulate_all(storage, &phi_tots);
    EXPECT_EQ(phi_tots[0], 0.5f);
    EXPECT_EQ(phi_tots[1], 0.3125f);
    EXPECT_EQ(phi_tots[2], 0.65625f);
}

TEST(Catchment, ExtLineKeepsItsPhiAsReadEvenWithoutSurface) {
    // Re-deriving it as (S x PHI) / S would give 0/0 here.
    LineStorage storage = make_storage({{EXT, 0, 0.7f}});
    std::vector<float> phi_tots;
    accumulate_all(storage, &phi_tots);
    EXPECT_EQ(storage.result(1).total_surface_ha, 0.0f);
    EXPECT_EQ(phi_tots[0], 0.7f);
}

TEST(Catchment, ZeroSurfaceOnIntOrMainGivesNotANumber) {
    LineStorage storage = make_storage({{EXT, 0, 0.7f}, {INT, 0, 0.5f}, {MAIN, 0, 0.5f}});
    std::vector<float> phi_tots;
    accumulate_all(storage, &phi_tots);
    EXPECT_TRUE(std::isnan(phi_tots[1]));
    EXPECT_TRUE(std::isnan(phi_tots[2]));
}

TEST(Catchment, WeightedTermIsAddedWithoutItsOwnRounding) {
    // Line 2's S x PHI is 0.5 + 5 x 2^-24 + 2^-45. Added to 0.5 unrounded it
    // lies just above the halfway point 1 + 2.5 x 2^-23 and rounds up to
    // 1 + 3 x 2^-23; rounded to single first it would be exactly halfway and
    // go to the even 1 + 2 x 2^-23.
    const float ulp = std::ldexp(1.0f, -23);
    const float surface_2 = 1 + ulp;
    const float phi_2 = 0.5f + 2 * ulp;
    LineStorage storage = make_storage({{EXT, 0.5f, 1}, {INT, surface_2, phi_2}});
    std::vector<float> phi_tots;
    const Catchment catchment = accumulate_all(storage, &phi_tots);

    const float expected_weighted = 1 + 3 * ulp;
    const float rounded_first = 0.5f + static_cast<float>(static_cast<double>(surface_2) * phi_2);
    ASSERT_NE(rounded_first, expected_weighted);
    EXPECT_EQ(catchment.sums.branch_weighted, expected_weighted);
    EXPECT_EQ(catchment.sums.all_weighted, expected_weighted);

    const float total_surface = 1.5f + ulp;
    EXPECT_EQ(storage.result(2).total_surface_ha, total_surface);
    EXPECT_EQ(phi_tots[1],
              static_cast<float>(static_cast<double>(expected_weighted) / total_surface));
}

TEST(Catchment, PipeVolumeSumsRestartAtEachExtLine) {
    LineStorage storage = make_storage({{EXT, 1, 0.5f}, {INT, 1, 0.5f}, {EXT, 1, 0.5f}});
    Catchment catchment;
    const double volumes[] = {100, 200, 400};
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        storage.result(k).total_surface_ha =
            accumulate_catchment(storage.record(k), k, catchment).total_surface_ha;
        if (k == 3) {
            EXPECT_EQ(catchment.sums.branch_pipe_volume, 0.0f);
            EXPECT_EQ(catchment.sums.all_pipe_volume, 300.0f);
        }
        add_pipe_volume(catchment, volumes[k - 1]);
    }
    EXPECT_EQ(catchment.sums.branch_pipe_volume, 400.0f);
    EXPECT_EQ(catchment.sums.all_pipe_volume, 700.0f);
}

TEST(Catchment, PipeVolumeSumIsRoundedToSingleAfterEachLine) {
    // 2^24 + 1 is not a single: the sum stays at 2^24 after each of the two
    // additions of 1, where a double sum would reach 2^24 + 2.
    Catchment catchment;
    add_pipe_volume(catchment, 16777216.0);
    add_pipe_volume(catchment, 1.0);
    add_pipe_volume(catchment, 1.0);
    EXPECT_EQ(catchment.sums.all_pipe_volume, 16777216.0f);
    EXPECT_EQ(catchment.sums.branch_pipe_volume, 16777216.0f);
}

// Kc = [(PHI x 10 x a) / (3.6^n' x eps)]^(1/(1-n')) / ln(eps / (eps - 1)).
TEST(RainfallCoefficient, HandComputedCase) {
    // PHI 0.5, a 50, n' 0.5, eps 2: (250 / (2 sqrt 3.6))^2 / ln 2
    // = 62500 / 14.4 / 0.6931472 = 4340.2778 / 0.6931472 = 6261.697.
    SystemParameters parameters;
    parameters.a = 50;
    parameters.n_eff = 0.5f;
    parameters.eps = 2;
    EXPECT_FLOAT_EQ(rainfall_coefficient(parameters, 0.5f), 6261.697f);
}

TEST(RainfallCoefficient, RainIsRoundedToSingleBeforeTheDivision) {
    // 0.1f x 10 x 1 is 1.0000000149 in double, 1 once rounded. The exponent
    // 1 / (1 - 0.875) = 8 makes the difference visible in Kc.
    SystemParameters parameters;
    parameters.a = 1;
    parameters.n_eff = 0.875f;
    parameters.eps = 2;
    const double denominator = std::pow(3.6, 0.875) * 2;
    const auto expected = static_cast<float>(std::pow(1.0 / denominator, 8.0) / std::log(2.0));
    const auto unrounded = static_cast<float>(
        std::pow(static_cast<double>(0.1f) * 10 / denominator, 8.0) / std::log(2.0));
    ASSERT_NE(expected, unrounded);
    EXPECT_EQ(rainfall_coefficient(parameters, 0.1f), expected);
}

TEST(RainfallCoefficient, NotANumberPhiCarriesIntoKc) {
    SystemParameters parameters;
    parameters.a = 50;
    parameters.n_eff = 0.5f;
    parameters.eps = 2;
    EXPECT_TRUE(std::isnan(rainfall_coefficient(parameters, std::nanf(""))));
}

TEST(CatchmentBlock, ConsoleAndReportRows) {
    OutputChannels channels;
    channels.console = memory_channel(80);
    channels.report = memory_channel();

    LineRecord record;
    record.label = "A1";
    record.length_m = 120;
    record.surface_ha = 1.5f;
    const LineCatchment figures{2.25f, 0.5f, 150.5f};

    write_catchment_block(channels, record, figures);

    const std::string console_expected =
        "  L" + blanks(11) + "S aff." + blanks(8) + "S tot." + blanks(8) + "PHI tot." + blanks(6) +
        "     Kc\r\n" + "  m" + blanks(11) + "  ha" + blanks(10) + "  ha" + blanks(10) + "   -" +
        blanks(10) + "    -\r\n" +
        // " 0.5" starts at position 44, after the blank written with stay.
        " 120" + blanks(10) + " 1.5" + blanks(10) + " 2.25" + blanks(9) + " " + " 0.5" + blanks(9) +
        "   " + " 150.5\r\n";
    EXPECT_EQ(channels.console.pending, console_expected);

    const std::string report_expected =
        "  L" + blanks(11) + "S aff." + blanks(8) + "S tot." + blanks(8) + "PHI tot." + blanks(6) +
        "    Kc\r\n" + "  m" + blanks(11) + "  ha" + blanks(10) + "  ha" + blanks(10) + "   -" +
        blanks(10) + "     -\r\n" +
        // L without decimals in three places, Kc in fourteen (150.5 rounds up).
        "120" + " " + blanks(11) + "1.500" + " " + blanks(8) + "2.250" + " " + blanks(8) + "0.500" +
        " " + blanks(11) + "151\r\n";
    EXPECT_EQ(channels.report.pending, report_expected);
}

TEST(CatchmentBlock, WidePhiTotEndsTheConsoleLineBeforeKc) {
    // PHI tot. starts at position 44; thirteen characters end it at column
    // 56, where the zone after it ends an 80-column console line instead, so
    // "   " and Kc go to the next line. The report keeps its mask row.
    OutputChannels channels;
    channels.console = memory_channel(80);
    channels.report = memory_channel();
    LineRecord record;
    record.length_m = 1;
    record.surface_ha = 1;
    const LineCatchment figures{1, -1.234568e-05f, 2};  // PHI tot. "-1.234568e-05"

    write_catchment_block(channels, record, figures);
    const std::string row = " 1" + blanks(12) + " 1" + blanks(12) + " 1" + blanks(12) + " " +
                            "-1.234568e-05\r\n" + "   " + " 2\r\n";
    const std::string& console = channels.console.pending;
    EXPECT_EQ(console.substr(console.size() - row.size()), row);
    EXPECT_TRUE(channels.report.pending.ends_with("  1" + blanks(12) + "1.000" + blanks(9) +
                                                  "1.000" + blanks(8) + "-0.000" + blanks(14) +
                                                  "2\r\n"));
}

}  // namespace
}  // namespace stormsewer
