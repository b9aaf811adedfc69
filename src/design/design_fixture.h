// What the tests of the design steps share: a small duct table of their own,
// one line to design on it, and memory channels to write to.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "design/line_design.h"
#include "hydrology/storage_iteration.h"
#include "text/output_channels.h"

namespace stormsewer::design_test {

// A table whose row r has y/D = (r + 1) / 100, A/D^2 = r / 100, RH/D = 0.25,
// A RH^(2/3) / D^(8/3) = r / 300 and a velocity factor of 1.
inline DuctTable linear_table() {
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

// Line A1, 100 m long, 1 ha, Kc 20, KS 80, in the middle of an iteration
// whose head gave Q = 100 l/s.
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

inline std::size_t line_count(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The fields of a row written through a mask, split at its blanks.
inline std::vector<std::string> fields_of(const std::string& row) {
    std::istringstream words(row);
    std::vector<std::string> fields;
    for (std::string field; words >> field;) fields.push_back(field);
    return fields;
}

// The headings of a line: the console's lines do not show the fixed value
// (as `value` writes it); the report's begin with a blank line, the title
// that names it, and a blank line.
inline void expect_headings(const OutputChannels& channels, std::size_t console_lines,
                            std::size_t report_lines, const std::string& value,
                            const std::string& title) {
    const std::string& console = channels.console.pending;
    const std::string& report = channels.report.pending;
    EXPECT_EQ(line_count(console), console_lines);
    EXPECT_EQ(console.find(value), std::string::npos) << console;
    EXPECT_EQ(report.rfind(" \r\n" + title + "\r\n \r\n", 0), 0u) << report;
    EXPECT_EQ(line_count(report), report_lines);
}

// A section step of the shear-stress or slope mode, started at y/D 0.8 with
// a working VOP of 1000 m^3 and a diameter d, and its outcome: a conveyance
// ratio above the largest applies no section and leaves y/D, otherwise the
// row found gives y/D and the section. The row is written first, the same
// on both channels.
template <typename Step>
SectionOutcome expect_conveyance_step(Fixture& f, float d, Step step) {
    f.design.d = d;
    f.design.fill_ratio = INITIAL_FILL_RATIO;
    f.iteration.working_vop = 1000;
    const SectionOutcome outcome = step(f);
    if (outcome == SectionOutcome::fill_too_high) {
        EXPECT_EQ(f.iteration.working_vop, 1000.0);
        EXPECT_EQ(f.design.fill_ratio, INITIAL_FILL_RATIO);
    } else {
        EXPECT_EQ(f.iteration.section_m2,
                  static_cast<float>(static_cast<double>(d) * f.design.area_ratio * d));
        EXPECT_EQ(f.iteration.working_vop, 100.0 * f.iteration.section_m2);
        EXPECT_NE(f.design.fill_ratio, INITIAL_FILL_RATIO);
    }
    EXPECT_EQ(line_count(f.channels.console.pending), 1u);
    EXPECT_EQ(f.channels.console.pending, f.channels.report.pending);
    return outcome;
}

}  // namespace stormsewer::design_test
