// Design at fixed shear stress on a small duct table: the slope from TAU at
// the filling the step starts from, the search of Z/D^(8/3) in the
// conveyance column up to its largest value, the section of a typed y/D, and
// the headings.
#include "design/shear_design.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "design/conveyance_search.h"
#include "design/design_fixture.h"

namespace stormsewer {
namespace {

using design_test::expect_conveyance_step;
using design_test::expect_headings;
using design_test::fields_of;
using design_test::Fixture;
using design_test::line_count;

TEST(ShearStep, ConveyanceAboveTheLargestAppliesNoSection) {
    auto step = [](Fixture& f) {
        return shear_section_step(f.channels, f.iteration, f.line(), f.design);
    };
    const std::pair<float, SectionOutcome> cases[] = {
        {0.05f, SectionOutcome::fill_too_high},
        {2, SectionOutcome::section_applied},
    };
    for (const auto& [d, outcome] : cases) {
        SCOPED_TRACE(d);
        Fixture f;
        f.design.tau = 2;
        EXPECT_EQ(expect_conveyance_step(f, d, step), outcome);
    }
}

// The slope comes from RH of the row of the filling the step starts from,
// and the row shows that filling, not the one the search finds.
TEST(ShearStep, SlopeFromTheShearStressAtTheStartingFill) {
    Fixture f;
    f.table.values[80][RADIUS_RATIO - 1] = 0.3f;  // row of y/D 0.8
    f.design.tau = 2;
    f.design.d = 1;
    f.design.fill_ratio = INITIAL_FILL_RATIO;
    shear_section_step(f.channels, f.iteration, f.line(), f.design);
    const auto rh = static_cast<float>(1.0 * static_cast<double>(0.3f));
    EXPECT_EQ(f.design.i, static_cast<float>(2.0 / (static_cast<double>(rh) * 9810)));
    const auto fields = fields_of(f.channels.console.pending);
    ASSERT_EQ(fields.size(), 9u) << f.channels.console.pending;
    EXPECT_EQ(fields[3], "1.000");  // D
    EXPECT_EQ(fields[4], "0.80");   // y/D at the start of the step
    EXPECT_EQ(fields[5], "0.300");  // RH
    EXPECT_NE(f.design.fill_ratio, INITIAL_FILL_RATIO);
}

// Z/D^(8/3) exactly at the largest conveyance ratio is still searched.
TEST(ShearStep, ConveyanceExactlyAtTheLargestIsSearched) {
    Fixture f;
    f.parameters.ks = 1;
    f.design.d = 1;
    f.design.fill_ratio = INITIAL_FILL_RATIO;
    // TAU = 9810 RH gives a slope of exactly 1, so Z = Q x 0.001.
    f.design.tau = 9810 * 0.25f;
    f.iteration.q = 335.3f;
    LineDesign at_slope_one = f.design;
    at_slope_one.i = 1;
    ASSERT_EQ(conveyance_target(f.iteration.q, at_slope_one, f.parameters).z_ratio,
              MAX_CONVEYANCE_RATIO);
    EXPECT_EQ(shear_section_step(f.channels, f.iteration, f.line(), f.design),
              SectionOutcome::section_applied);
    EXPECT_EQ(f.design.i, 1.0f);
}

TEST(TypedFill, KeepsItsValueAndTakesTheRowBelow) {
    Fixture f;
    f.design.d = 1;
    f.design.fill_ratio = 0.5f;  // row 49: A/D^2 0.49
    section_from_typed_fill(f.iteration, f.line(), f.design);
    EXPECT_EQ(f.design.fill_ratio, 0.5f);
    EXPECT_EQ(f.iteration.section_m2, 0.49f);
    EXPECT_EQ(f.iteration.working_vop, 100 * static_cast<double>(0.49f));
}

TEST(ShearHeadings, TheReportNamesTheShearStress) {
    Fixture f;
    write_shear_headings(f.channels, 2);
    expect_headings(f.channels, 6, 7, " 2 ",
                    "Line dimensioned by fixing the shear stress in  2 N/m^2");
}

}  // namespace
}  // namespace stormsewer
