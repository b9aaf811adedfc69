/*
 * Checks the storage iteration one step at a time: the base VO from the pipe volumes upstream, the
 * reset at the start of a line, U and Q from VO, VOP and the next VO from a section, and the test
 * that ends the loop. The base VO depends on sums left by earlier lines, so a helper runs whole
 * small systems through one catchment; the other tests set the working fields directly. Order
 * matters between the steps: begin_iteration saves the working VOP that apply_section then
 * overwrites, and has_converged compares the two. Finite results are compared for exact equality,
 * so the precision of each step is under test too.
 */
#include "hydrology/storage_iteration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace stormsewer {
namespace {

// Used both by the helper's run and by base_of, so that the two sides of a base VO comparison
// start from the same v0.
constexpr float V0 = 10;

// The tests pass an n_eff of 0.5, which makes the exponent (1 - 0.5) / 0.5 = 1, so that U is
// simply Kc / VO.
SystemParameters parameters_with(float v0, float n_eff) {
    SystemParameters parameters;
    parameters.v0 = v0;
    parameters.n_eff = n_eff;
    return parameters;
}

// Lines of 1, 2, 4, 8, ... ha whose final VOP are 100, 200, 400, 800, ...
// m^3, run in order as the dialog does; returns every line's base VO.
std::vector<float> base_vo_of_each_line(const std::vector<std::int16_t>& kinds,
                                        std::vector<float> surfaces = {}) {
    LineStorage storage;
    for (std::size_t j = 0; j < kinds.size(); ++j) {
        LineRecord record;
        record.kind = kinds[j];
        // Powers of two make every set of lines add up to a different total, so a wrong range
        // cannot give the right sum by chance. Surfaces passed in need one entry for each kind.
        record.surface_ha = surfaces.empty() ? std::ldexp(1.0f, static_cast<int>(j)) : surfaces[j];
        record.length_m = 100;
        storage.records.add(record);
        storage.results.push_back(LineResult{});
    }
    const SystemParameters parameters = parameters_with(V0, 0.5f);
    // Both live through the whole run: the catchment carries the running sums from line to line,
    // and the iteration still holds the previous line's values, which the start must replace.
    Catchment catchment;
    StorageIteration iteration;
    std::vector<float> base_vo;
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        LineResult& result = storage.result(k);
        // The catchment must take in line k first, as the start divides by its S tot. and reads
        // its branch start.
        result.total_surface_ha = accumulate_catchment(storage.record(k), k, catchment).total_surface_ha;
        start_storage_iteration(iteration, parameters, storage.record(k), k, catchment,
                                result.total_surface_ha);
        base_vo.push_back(iteration.base_vo);
        // Added only after the start, so that line k sees the volumes up to line k - 1. In EXT,
        // INT, INT the third line finds 100 + 200 = 300 m^3 over 1 + 2 + 4 = 7 ha.
        add_pipe_volume(catchment, 100.0 * std::ldexp(1.0, static_cast<int>(k - 1)));
    }
    return base_vo;
}

// Worked in double and rounded to single once at the end, as in start_storage_iteration; rounding
// the quotient first could change the last bit.
float base_of(double upstream_volume, double total_surface) {
    return static_cast<float>(V0 + upstream_volume / total_surface);
}

struct BaseVoCase {
    const char* name;
    std::vector<std::int16_t> kinds;
    std::vector<float> expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the case.
void PrintTo(const BaseVoCase& c, std::ostream* out) { *out << c.name; }

class BaseVo : public ::testing::TestWithParam<BaseVoCase> {};

TEST_P(BaseVo, SumsThePipeVolumesUpstream) {
    const BaseVoCase& c = GetParam();
    const std::vector<float> base_vo = base_vo_of_each_line(c.kinds);
    // Fatal on a mismatch, because the loop below indexes expected by the number of results.
    ASSERT_EQ(base_vo.size(), c.expected.size());
    for (std::size_t k = 1; k <= base_vo.size(); ++k) {
        EXPECT_EQ(base_vo[k - 1], c.expected[k - 1]) << "line " << k;
    }
}

// S tot. of line k is the sum of the surfaces gathered (1, 2, 4, ... ha).
INSTANTIATE_TEST_SUITE_P(
    StorageIteration, BaseVo,
    ::testing::Values(
        BaseVoCase{"ExtIntInt", {EXT, INT, INT}, {V0, base_of(100, 3), base_of(300, 7)}},
        BaseVoCase{
            "SecondBranch", {EXT, INT, EXT, INT}, {V0, base_of(100, 3), V0, base_of(400, 12)}},
        BaseVoCase{"MainOnLineOne", {MAIN}, {V0}},
        BaseVoCase{"MainGathersAllBefore",
                   {EXT, INT, EXT, MAIN},
                   {V0, base_of(100, 3), V0, base_of(700, 15)}},
        BaseVoCase{"KindFiveIsMain", {EXT, EXT, 5}, {V0, V0, base_of(300, 7)}},
        // No branch start yet: from line 1; line 1 itself has nothing upstream.
        BaseVoCase{"IntBeforeAnyExt", {INT, INT, INT}, {V0, base_of(100, 3), base_of(300, 7)}},
        BaseVoCase{"ExtIgnoresLinesBefore", {MAIN, INT, EXT}, {V0, base_of(100, 3), V0}}),
    [](const ::testing::TestParamInfo<BaseVoCase>& test_info) {
        // GoogleTest accepts only letters, digits and underscores here, and each name must be
        // unique within the suite, so the case names have no spaces.
        return std::string(test_info.param.name);
    });

TEST(StorageIteration, EmptyRangeGivesV0EvenWithoutSurface) {
    // A MAIN or INT line 1 and an EXT line: nothing is divided by S tot. 0.
    for (std::int16_t kind : {MAIN, INT, EXT}) {
        // A division would give 0 / 0, which is not a number and equals nothing, so the comparison
        // would fail.
        EXPECT_EQ(base_vo_of_each_line({kind}, {0.0f})[0], V0) << "kind " << kind;
    }
}

TEST(StorageIteration, UpstreamVolumeOverZeroSurfaceIsInfinite) {
    const std::vector<float> base_vo = base_vo_of_each_line({EXT, MAIN}, {0.0f, 0.0f});
    EXPECT_TRUE(std::isinf(base_vo[1]));
}

// The values set beforehand all differ from those expected, so a field that the start left alone
// would show. A v0 of 25 rather than V0 shows that it comes from the parameters.
TEST(StorageIteration, StartResetsTheWorkingValues) {
    StorageIteration iteration;
    iteration.working_vop = 42;
    iteration.counter = 17;
    iteration.vo = 3;
    LineRecord record;
    record.kind = EXT;
    start_storage_iteration(iteration, parameters_with(25, 0.5f), record, 1, Catchment{}, 1);
    EXPECT_EQ(iteration.working_vop, 1000.0);
    EXPECT_EQ(iteration.counter, 0);
    EXPECT_EQ(iteration.base_vo, 25.0f);
    EXPECT_EQ(iteration.vo, 25.0f);
}

TEST(StorageIteration, BeginIterationDerivesUAndQFromVo) {
    StorageIteration iteration;
    iteration.vo = 10;
    iteration.working_vop = 1000;
    // (160 / 10)^((1 - 0.5) / 0.5) = 16; Q = 16 x 2.5 = 40.
    begin_iteration(iteration, parameters_with(V0, 0.5f), 160, 2.5f);
    EXPECT_EQ(iteration.counter, 1);
    EXPECT_EQ(iteration.previous_vop, 1000.0);
    EXPECT_EQ(iteration.u, 16.0);
    EXPECT_EQ(iteration.q, 40.0f);
    EXPECT_EQ(iteration.vo_shown, 10.0f);

    // U stays a double: (1 / 3)^1.
    iteration.vo = 3;
    // Differs from the 1000 of the first call, to show that each call saves the VOP it finds.
    iteration.working_vop = 512;
    begin_iteration(iteration, parameters_with(V0, 0.5f), 1, 3);
    EXPECT_EQ(iteration.counter, 2);
    EXPECT_EQ(iteration.previous_vop, 512.0);
    // 1 / 3 has no exact binary form, so a U rounded to single precision would fail here.
    EXPECT_EQ(iteration.u, 1.0 / 3.0);
    EXPECT_EQ(iteration.vo_shown, 3.0f);
}

TEST(StorageIteration, ApplySectionGivesVopAndTheNextVo) {
    StorageIteration iteration;
    iteration.base_vo = 10;
    iteration.vo_shown = 7;
    // L x A = 3 x 0.1f, kept in double: 0.30000000447...
    apply_section(iteration, 0.1f, 3, 0.5f);
    const double expected_vop = 3 * static_cast<double>(0.1f);
    EXPECT_EQ(iteration.working_vop, expected_vop);
    // Three times 0.1f needs more bits than a single holds, so this proves that the figures can
    // tell a VOP kept in double from a rounded one.
    EXPECT_NE(iteration.working_vop, static_cast<double>(static_cast<float>(expected_vop)));
    EXPECT_EQ(iteration.section_m2, 0.1f);
    EXPECT_EQ(iteration.vo, static_cast<float>(expected_vop / 0.5 + 10));
    EXPECT_EQ(iteration.vo_shown, 7.0f);  // the row's VO is that of the head

    // The new VO starts again from base_vo, not from the VO of about 10.6 that the first call
    // left; otherwise the volumes would pile up from one iteration to the next.
    apply_section(iteration, 2, 150, 4);
    EXPECT_EQ(iteration.working_vop, 300.0);
    EXPECT_EQ(iteration.vo, 85.0f);  // 300 / 4 + 10
}

struct ConvergenceCase {
    const char* name;
    double working_vop;
    double previous_vop;
    double tolerance;
    bool converged;
};
void PrintTo(const ConvergenceCase& c, std::ostream* out) { *out << c.name; }

class Convergence : public ::testing::TestWithParam<ConvergenceCase> {};

// The two VOP are set directly, so the stop test is checked apart from the steps that normally
// produce them.
TEST_P(Convergence, ComparesTheLastTwoVop) {
    const ConvergenceCase& c = GetParam();
    StorageIteration iteration;
    iteration.working_vop = c.working_vop;
    iteration.previous_vop = c.previous_vop;
    EXPECT_EQ(has_converged(iteration, c.tolerance), c.converged);
}

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INFINITE = std::numeric_limits<double>::infinity();

// 100.5 and 0.5 are exact in binary, so ExactlyTolerance really meets the limit and shows that it
// is included. Infinity minus infinity is not a number and counts as settled, while infinity minus
// 1000 stays infinite and exceeds even 1e300.
INSTANTIATE_TEST_SUITE_P(
    StorageIteration, Convergence,
    ::testing::Values(ConvergenceCase{"WithinTolerance", 100.25, 100, 0.5, true},
                      ConvergenceCase{"ExactlyTolerance", 100.5, 100, 0.5, true},
                      ConvergenceCase{"DownwardsToo", 99.5, 100, 0.5, true},
                      ConvergenceCase{"JustAbove", 100.5 + 1e-9, 100, 0.5, false},
                      ConvergenceCase{"ZeroToleranceEqual", 123.456, 123.456, 0, true},
                      ConvergenceCase{"ZeroToleranceDiffers", 123.456,
                                      std::nextafter(123.456, 200.0), 0, false},
                      ConvergenceCase{"NotANumberVop", NOT_A_NUMBER, 1000, 0.5, true},
                      ConvergenceCase{"InfiniteMinusInfinite", INFINITE, INFINITE, 0, true},
                      ConvergenceCase{"InfiniteFromFinite", INFINITE, 1000, 1e300, false}),
    [](const ::testing::TestParamInfo<ConvergenceCase>& test_info) {
        return std::string(test_info.param.name);
    });

TEST(StorageIteration, FirstIterationComparesWithThousand) {
    // The first VOP is measured against the starting 1000. A section of 9.99 m^2 gives about 999
    // m^3, a difference of about 1: too much for a MIN of 0.5, within one of 1.5.
    struct Case {
        float section_m2;
        double tolerance;
        bool converged;
    };
    // L = 100 m: a section of 10 m^2 gives VOP 1000 exactly.
    for (const Case& c : {Case{10, 0, true}, Case{9.99f, 0.5, false}, Case{9.99f, 1.5, true}}) {
        LineRecord record;
        record.kind = EXT;
        record.length_m = 100;
        StorageIteration iteration;
        iteration.working_vop = 5;  // left over from a previous line
        start_storage_iteration(iteration, parameters_with(V0, 0.5f), record, 1, Catchment{}, 2);
        begin_iteration(iteration, parameters_with(V0, 0.5f), 20, 2);
        EXPECT_EQ(iteration.previous_vop, 1000.0);
        apply_section(iteration, c.section_m2, record.length_m, 2);
        EXPECT_EQ(has_converged(iteration, c.tolerance), c.converged)
            << "section " << c.section_m2 << " MIN " << c.tolerance;
    }
}

TEST(StorageIteration, SectionRerunWithoutNewHeadKeepsThePreviousVop) {
    // A change of diameter re-runs the section step alone: the next test
    // compares with the VOP of the last head, not with the re-run's own.
    StorageIteration iteration;
    // Equal to the 6 m^2 x 100 m of the first section, so the difference is 0 and even a MIN of 0
    // is met.
    iteration.working_vop = 600;
    begin_iteration(iteration, parameters_with(V0, 0.5f), 20, 2);
    apply_section(iteration, 6, 100, 2);  // VOP 600
    EXPECT_TRUE(has_converged(iteration, 0));
    apply_section(iteration, 7, 100, 2);  // VOP 700, previous still 600
    EXPECT_EQ(iteration.previous_vop, 600.0);
    // The difference is 700 - 600 = 100, above 50.
    EXPECT_FALSE(has_converged(iteration, 50));
    // Only begin_iteration counts, so a re-run of the section uses up none of the iterations.
    EXPECT_EQ(iteration.counter, 1);
}

// 20 / 0 is infinite in floating point, and neither the exponent 1 nor the surface of 2 ha brings
// it back to a finite value.
TEST(StorageIteration, ZeroVoFlowsOnAsInfinity) {
    StorageIteration iteration;
    iteration.vo = 0;
    begin_iteration(iteration, parameters_with(V0, 0.5f), 20, 2);
    EXPECT_TRUE(std::isinf(iteration.u));
    EXPECT_TRUE(std::isinf(iteration.q));
}

}  // namespace
}  // namespace stormsewer
