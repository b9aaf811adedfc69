// The section steps and lookups of the three modes on a small duct table of
// their own, and the completion of a line's result: what each computes, and
// the outcome it hands back to the dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "design/line_result.h"
#include "design/shear_design.h"
#include "design/slope_design.h"
#include "design/speed_design.h"

namespace stormsewer {
namespace {

// A table whose row r has y/D = (r + 1) / 100, A/D^2 = r / 100, RH/D = 0.25,
// A RH^(2/3) / D^(8/3) = r / 300 and a velocity factor of 1.
DuctTable linear_table() {
    DuctTable table;
    for (int row = 0; row < DUCT_ROWS; ++row) {
        table.values[row][FILL_RATIO - 1] = static_cast<float>((row + 1) / 100.0);
        table.values[row][AREA_RATIO - 1] = static_cast<float>(row / 100.0);
        table.values[row][RADIUS_RATIO - 1] = 0.25f;
        table.values[row][CONVEYANCE_RATIO - 1] = static_cast<float>(row / 300.0);
        table.values[row][VELOCITY_FACTOR - 1] = 1;
    }
    return table;
}

struct Fixture {
    DuctTable table = linear_table();
    SystemParameters parameters;
    LineRecord record;
    OutputChannels channels;
    StorageIteration iteration;
    LineDesign design;

    Fixture() {
        parameters.ks = 80;
        record.label = "A1";
        record.length_m = 100;
        channels.console = memory_channel(80);
        channels.report = memory_channel();
        iteration.base_vo = 40;
        iteration.q = 100;  // l/s
    }
    LineContext line() const { return {1, record, table, parameters, 1.0f, 20.0f}; }
};

TEST(SpeedLookup, RefusesAFillAboveNineTenthsAndKeepsTheSlope) {
    struct Case {
        float section_m2;
        float d;
        SpeedLookupOutcome outcome;
        float fill_ratio;
    };
    // A'/D^2 picks the row of that area ratio: 0.5 gives row 50 (y/D 0.51);
    // 0.9 gives row 90 (y/D 0.91, above 0.9); 0.89 row 89 (y/D exactly 0.9).
    const Case cases[] = {
        {0.5f, 1, SpeedLookupOutcome::accepted, 0.51f},
        {0.9f * 4, 2, SpeedLookupOutcome::fill_too_high, 0.91f},
        {0.89f, 1, SpeedLookupOutcome::accepted, 0.9f},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.iteration.section_m2 = c.section_m2;
        f.design.v = 1;
        f.design.d = c.d;
        f.design.i = -1;  // unchanged unless the diameter is accepted
        EXPECT_EQ(speed_diameter_lookup(f.channels, f.iteration, f.line(), f.design), c.outcome);
        EXPECT_EQ(f.design.fill_ratio, c.fill_ratio);
        // One diameter row on each channel, whatever the outcome.
        EXPECT_EQ(
            std::count(f.channels.console.pending.begin(), f.channels.console.pending.end(), '\n'),
            1);
        EXPECT_EQ(
            std::count(f.channels.report.pending.begin(), f.channels.report.pending.end(), '\n'),
            1);
        if (c.outcome == SpeedLookupOutcome::accepted) {
            // v = KS RH^(2/3) i^(1/2) holds for the slope found.
            const double rh = static_cast<double>(c.d) * 0.25;
            EXPECT_NEAR(80 * std::pow(rh, 2.0 / 3.0) * std::sqrt(f.design.i), 1.0, 1e-6);
            EXPECT_FLOAT_EQ(f.design.tau, static_cast<float>(rh * 9810 * f.design.i));
        } else {
            EXPECT_EQ(f.design.i, -1.0f);
        }
    }
}

TEST(SpeedSection, SectionIsTheFlowOverTheSpeedWhateverTheDiameter) {
    Fixture f;
    f.design.v = 2;
    f.design.d = 0.01f;
    speed_section_step(f.channels, f.iteration, f.line(), f.design);
    EXPECT_EQ(f.iteration.section_m2, 0.05f);  // 100 l/s at 2 m/s
    EXPECT_EQ(f.iteration.working_vop, 100 * static_cast<double>(0.05f));
    EXPECT_TRUE(f.channels.console.pending.ends_with("\r\n"));
    EXPECT_TRUE(f.channels.report.pending.ends_with("\r\n"));
}

// Shear stress and slope: a conveyance ratio above 0.3353 applies no
// section; otherwise the nearest row gives y/D and the section A.
TEST(ConveyanceSteps, FillTooHighAppliesNoSection) {
    struct Case {
        const char* name;
        DesignMode mode;
        float d;
        SectionOutcome outcome;
    };
    const Case cases[] = {
        {"shear, small pipe", DesignMode::shear_stress, 0.05f, SectionOutcome::fill_too_high},
        {"shear, large pipe", DesignMode::shear_stress, 2, SectionOutcome::section_applied},
        {"slope, small pipe", DesignMode::slope, 0.05f, SectionOutcome::fill_too_high},
        {"slope, large pipe", DesignMode::slope, 2, SectionOutcome::section_applied},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.design.tau = 2;
        f.design.i = 0.004f;
        f.design.d = c.d;
        f.design.fill_ratio = INITIAL_FILL_RATIO;
        f.iteration.working_vop = 1000;
        const SectionOutcome outcome =
            c.mode == DesignMode::shear_stress
                ? shear_section_step(f.channels, f.iteration, f.line(), f.design)
                : slope_section_step(f.channels, f.iteration, f.line(), f.design);
        EXPECT_EQ(outcome, c.outcome) << c.name;
        if (outcome == SectionOutcome::fill_too_high) {
            EXPECT_EQ(f.iteration.working_vop, 1000.0) << c.name;
            EXPECT_EQ(f.design.fill_ratio, INITIAL_FILL_RATIO) << c.name;
        } else {
            EXPECT_EQ(f.iteration.working_vop, 100.0 * f.iteration.section_m2) << c.name;
            EXPECT_EQ(f.iteration.section_m2,
                      static_cast<float>(static_cast<double>(c.d) * f.design.area_ratio * c.d))
                << c.name;
            EXPECT_NE(f.design.fill_ratio, INITIAL_FILL_RATIO) << c.name;
        }
        // The row is written before the search, on both channels.
        EXPECT_EQ(f.channels.console.pending, f.channels.report.pending) << c.name;
    }
}

TEST(ConveyanceSteps, TypedFillKeepsItsValueAndTakesTheRowBelow) {
    Fixture f;
    f.design.d = 1;
    f.design.fill_ratio = 0.5f;  // row 49: A/D^2 0.49
    section_from_typed_fill(f.iteration, f.line(), f.design);
    EXPECT_EQ(f.design.fill_ratio, 0.5f);
    EXPECT_EQ(f.iteration.section_m2, 0.49f);
}

TEST(LineResult, EachModeCompletesWhatItDidNotFix) {
    struct Case {
        DesignMode mode;
        float v;    // expected speed
        float tau;  // expected shear stress
    };
    // D = 1, y/D = 0.5 (row 50: RH/D 0.25, factor 1), i = 0.004, KS = 80.
    const auto table_speed = static_cast<float>(80.0 * std::pow(0.25, 2.0 / 3.0) *
                                                std::sqrt(static_cast<double>(0.004f)));
    const auto slope_tau = static_cast<float>(0.25 * 9810.0 * 1.0 * static_cast<double>(0.004f));
    const Case cases[] = {
        {DesignMode::speed, 1.5f, 3.0f},                // typed v, TAU of the lookup
        {DesignMode::shear_stress, table_speed, 3.0f},  // typed TAU kept
        {DesignMode::slope, table_speed, slope_tau},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.design = {1.5f, 3.0f, 0.004f, 1.0f, 0.5f, 0, 0};
        LineResult result;
        complete_line_result(c.mode, f.line(), 123.5f, f.design, result);
        EXPECT_EQ(result.speed_ms, c.v);
        EXPECT_EQ(result.shear_stress, c.tau);
        EXPECT_EQ(result.diameter_m, 1.0f);
        EXPECT_EQ(result.fill_ratio, 0.5f);
        EXPECT_EQ(result.flow_ls, 123.5f);
        EXPECT_EQ(result.slope, 0.004f);

        write_line_block(f.channels.report, f.record, result);
        EXPECT_EQ(f.channels.report.pending.substr(0, 22), " \r\nFor line from A1:\r\n");
        EXPECT_TRUE(f.channels.console.pending.empty());
    }
}

}  // namespace
}  // namespace stormsewer
