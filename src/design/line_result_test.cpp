// The result of an accepted line: what each mode completes from the duct
// table at the row of the final y/D, and the block of the report.
#include "design/line_result.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "design/design_fixture.h"

namespace stormsewer {
namespace {

using design_test::Fixture;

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
    }
}

// Modes 2 and 3 read RH/D and the velocity factor of the row of the final
// y/D (0.8: row 80); mode 1 reads nothing of the table.
TEST(LineResult, TheTableIsReadAtTheRowOfTheFinalFill) {
    const double i = static_cast<double>(0.004f);
    const auto speed_at_row_80 = static_cast<float>(static_cast<float>(80.0 * 2.0) *
                                                    std::pow(0.3f, 2.0 / 3.0) * std::sqrt(i));
    const auto tau_at_row_80 = static_cast<float>(static_cast<double>(0.3f) * 9810.0 * i);
    for (DesignMode mode : {DesignMode::speed, DesignMode::shear_stress, DesignMode::slope}) {
        Fixture f;
        f.table.values[80][RADIUS_RATIO - 1] = 0.3f;
        f.table.values[80][VELOCITY_FACTOR - 1] = 2;
        f.design = {1.5f, 3.0f, 0.004f, 1.0f, 0.8f, 0, 0};
        LineResult result;
        complete_line_result(mode, f.line(), 100, f.design, result);
        EXPECT_EQ(result.speed_ms, mode == DesignMode::speed ? 1.5f : speed_at_row_80);
        EXPECT_EQ(result.shear_stress, mode == DesignMode::slope ? tau_at_row_80 : 3.0f);
    }
}

TEST(LineBlock, TitleHeadingsAndTheRowOfValues) {
    Fixture f;
    LineResult result;
    result.diameter_m = 1;
    result.fill_ratio = 0.5f;
    result.speed_ms = 1.5f;
    result.flow_ls = 123.5f;
    result.slope = 0.004f;
    result.shear_stress = 3;
    write_line_block(f.channels.report, f.record, result);
    const std::string& report = f.channels.report.pending;
    EXPECT_EQ(report.rfind(" \r\nFor line from A1:\r\n", 0), 0u) << report;
    EXPECT_TRUE(report.ends_with("\r\n  1.000    0.50   1.500  123.50  0.004000     3.0\r\n"))
        << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 5);
    EXPECT_TRUE(f.channels.console.pending.empty());
}

}  // namespace
}  // namespace stormsewer
