// Design at fixed slope on a small duct table: the search of Z/D^(8/3) in
// the conveyance column up to its largest value, the row of nine fields
// written with eight values, and the headings.
#include "design/slope_design.h"

#include <gtest/gtest.h>

#include <string>

#include "design/conveyance_search.h"
#include "design/design_fixture.h"

namespace stormsewer {
namespace {

using design_test::expect_conveyance_step;
using design_test::expect_headings;
using design_test::fields_of;
using design_test::Fixture;
using design_test::line_count;

TEST(SlopeStep, ConveyanceAboveTheLargestAppliesNoSection) {
    auto step = [](Fixture& f) {
        return slope_section_step(f.channels, f.iteration, f.line(), f.design);
    };
    {
        SCOPED_TRACE("small pipe");
        Fixture f;
        f.design.i = 0.004f;
        EXPECT_EQ(expect_conveyance_step(f, 0.05f, step), SectionOutcome::fill_too_high);
        EXPECT_EQ(f.design.i, 0.004f);
    }
    {
        SCOPED_TRACE("large pipe");
        Fixture f;
        f.design.i = 0.004f;
        EXPECT_EQ(expect_conveyance_step(f, 1, step), SectionOutcome::section_applied);
        // Z/D^(8/3) = 0.1 / (0.004^(1/2) x 80) = 0.0198: nearest to row 6 of
        // r / 300, y/D 0.07 and A/D^2 0.06. The slope is the one typed.
        EXPECT_EQ(f.design.fill_ratio, 0.07f);
        EXPECT_EQ(f.iteration.section_m2, 0.06f);
        EXPECT_EQ(f.design.i, 0.004f);
    }
}

// Z/D^(8/3) exactly at the largest conveyance ratio is still searched.
TEST(SlopeStep, ConveyanceExactlyAtTheLargestIsSearched) {
    Fixture f;
    f.parameters.ks = 1;
    f.design.i = 1;
    f.design.d = 1;
    f.design.fill_ratio = INITIAL_FILL_RATIO;
    f.iteration.q = 335.3f;
    ASSERT_EQ(conveyance_target(f.iteration.q, f.design, f.parameters).z_ratio,
              MAX_CONVEYANCE_RATIO);
    EXPECT_EQ(slope_section_step(f.channels, f.iteration, f.line(), f.design),
              SectionOutcome::section_applied);
}

// The row shows the filling the step starts from and the VOP the iteration
// compares with; its nine fields take eight values, so it ends with a blank.
TEST(SlopeStep, RowShowsTheStartingFillAndThePreviousPipeVolume) {
    Fixture f;
    f.design.i = 0.004f;
    f.design.d = 2;
    f.design.fill_ratio = INITIAL_FILL_RATIO;
    f.iteration.previous_vop = 1000;
    slope_section_step(f.channels, f.iteration, f.line(), f.design);
    const std::string& row = f.channels.console.pending;
    EXPECT_TRUE(row.ends_with(" \r\n")) << row;
    const auto fields = fields_of(row);
    ASSERT_EQ(fields.size(), 8u) << row;
    EXPECT_EQ(fields[3], "2.000");     // D
    EXPECT_EQ(fields[6], "0.80");      // y/D at the start of the step
    EXPECT_EQ(fields[7], "1000.000");  // the previous VOP
}

TEST(SlopeHeadings, TheReportEndsTheTitleWithTheSlope) {
    Fixture f;
    write_slope_headings(f.channels, 0.004f);
    expect_headings(f.channels, 6, 7, "0.004",
                    "Line dimensioned by fixing the slope of the line in  0.004");
}

}  // namespace
}  // namespace stormsewer
