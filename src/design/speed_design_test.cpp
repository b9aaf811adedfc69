// Design at fixed speed on a small duct table: the section A' = Q / v, the
// row of the diameter chosen, the refusal of a filling above 0.9, the slope
// and shear stress of an accepted diameter, and the headings.
#include "design/speed_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "design/design_fixture.h"

namespace stormsewer {
namespace {

using design_test::expect_headings;
using design_test::Fixture;
using design_test::line_count;

TEST(SpeedLookup, RefusesAFillAboveNineTenthsAndKeepsTheSlope) {
    struct Case {
        const char* name;
        float section_m2;
        float d;
        SpeedLookupOutcome outcome;
        float fill_ratio;
    };
    // A'/D^2 picks the row of that area ratio: 0.5 gives row 50 (y/D 0.51);
    // 0.9 gives row 90 (y/D 0.91, above 0.9); 0.89 row 89 (y/D exactly 0.9).
    // Above every row searched, and for a D of 0, the search stops at row 93.
    const Case cases[] = {
        {"half", 0.5f, 1, SpeedLookupOutcome::accepted, 0.51f},
        {"above 0.9", 0.9f * 4, 2, SpeedLookupOutcome::fill_too_high, 0.91f},
        {"exactly 0.9", 0.89f, 1, SpeedLookupOutcome::accepted, 0.9f},
        {"beyond the table", 5, 1, SpeedLookupOutcome::fill_too_high, 0.94f},
        {"diameter 0", 0.5f, 0, SpeedLookupOutcome::fill_too_high, 0.94f},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.iteration.section_m2 = c.section_m2;
        f.design.v = 1;
        f.design.d = c.d;
        f.design.i = -1;  // unchanged unless the diameter is accepted
        EXPECT_EQ(speed_diameter_lookup(f.channels, f.iteration, f.line(), f.design), c.outcome)
            << c.name;
        EXPECT_EQ(f.design.fill_ratio, c.fill_ratio) << c.name;
        // One diameter row on each channel, whatever the outcome.
        EXPECT_EQ(line_count(f.channels.console.pending), 1u) << c.name;
        EXPECT_EQ(line_count(f.channels.report.pending), 1u) << c.name;
        if (c.outcome == SpeedLookupOutcome::accepted) {
            // v = KS RH^(2/3) i^(1/2) holds for the slope found.
            const double rh = static_cast<double>(c.d) * 0.25;
            EXPECT_NEAR(80 * std::pow(rh, 2.0 / 3.0) * std::sqrt(f.design.i), 1.0, 1e-6) << c.name;
            EXPECT_FLOAT_EQ(f.design.tau, static_cast<float>(rh * 9810 * f.design.i)) << c.name;
        } else {
            EXPECT_EQ(f.design.i, -1.0f) << c.name;
        }
    }
}

// The diameter row is the iteration row with D and y/D after it; the
// report's has wider fields for the same values.
TEST(SpeedLookup, DiameterRowCarriesTheIterationAndTheDiameter) {
    Fixture f;
    f.iteration.vo_shown = 41.5f;
    f.iteration.u = 95.25;
    f.iteration.section_m2 = 0.5f;
    f.iteration.working_vop = 50;
    f.design.v = 1;
    f.design.d = 1;
    speed_diameter_lookup(f.channels, f.iteration, f.line(), f.design);
    EXPECT_EQ(f.channels.console.pending,
              "   41.50     95.250   100.000   0.500    50.000      1.00    0.51\r\n");
    EXPECT_EQ(f.channels.report.pending,
              "   41.50        95.250      100.000      0.500       50.000      1.00    0.51\r\n");
}

TEST(SpeedSection, SectionIsTheFlowOverTheSpeedWhateverTheDiameter) {
    Fixture f;
    f.design.v = 2;
    f.design.d = 0.01f;
    speed_section_step(f.channels, f.iteration, f.line(), f.design);
    EXPECT_EQ(f.iteration.section_m2, 0.05f);  // 100 l/s at 2 m/s
    EXPECT_EQ(f.iteration.working_vop, 100 * static_cast<double>(0.05f));
    EXPECT_EQ(line_count(f.channels.console.pending), 1u);
    EXPECT_TRUE(f.channels.console.pending.ends_with("   0.050     5.000\r\n"))
        << f.channels.console.pending;
    EXPECT_TRUE(f.channels.report.pending.ends_with("      0.050        5.000\r\n"))
        << f.channels.report.pending;
}

TEST(SpeedHeadings, TheReportNamesTheSpeedAndTheConsoleDoesNot) {
    Fixture f;
    write_speed_headings(f.channels, 1.5f);
    expect_headings(f.channels, 4, 5, "1.5", "Line dimensioned by fixing the speed in  1.5 m/s");
}

}  // namespace
}  // namespace stormsewer
