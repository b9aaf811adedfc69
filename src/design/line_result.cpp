/*
 * Turns the working values of a finished line into its stored result and prints that result as a
 * block of the report. The mode decides which figures still have to be read from the duct table;
 * these are written into the design first and only then copied, so design and result agree. The
 * block is printed from the record and the result alone, so the result must be completed before it
 * is written.
 */
#include "design/line_result.h"

#include <cmath>

#include "text/numeric_mask.h"

namespace stormsewer {

namespace {

// The block of a line: a blank line and the line's title, its label, then
// the end of the title and the heading and unit lines of the values.
constexpr FixedText BLOCK_TITLE[] = {
    {" ", Separator::end},
    {"For line from ", Separator::stay},
};
constexpr FixedText BLOCK_HEADINGS[] = {
    {":", Separator::end},          {"   D ", Separator::stay},  {"      y/D  ", Separator::stay},
    {"    v    ", Separator::stay}, {"   Q  ", Separator::stay}, {"     i     ", Separator::stay},
    {"    TAU  ", Separator::end},  {"   m ", Separator::stay},  {"       -   ", Separator::stay},
    {"   m/s   ", Separator::stay}, {"  l/s ", Separator::stay}, {"     -     ", Separator::stay},
    {"   N/m^2", Separator::end},
};
constexpr RowMask LINE_BLOCK_ROW = row_mask(LINE_BLOCK_MASK);
FixedTexts block_title{BLOCK_TITLE};
FixedTexts block_headings{BLOCK_HEADINGS};

// Gauckler-Strickler speed at the table row, with its velocity factor.
float table_speed(const DuctTable& table, int row, const SystemParameters& parameters,
                  const LineDesign& design) {
    // KS times the factor is rounded to single here, while the power and the root run in double.
    // Moving a cast can change the last digit of v, which the tests compare exactly. With KS 80,
    // factor 1, D 1 m, RH/D 0.25 and i 0.004, v is about 2.008 m/s.
    const auto ks_factor =
        static_cast<float>(static_cast<double>(parameters.ks) * table.at(row, VELOCITY_FACTOR));
    const double rh = static_cast<double>(design.d) * table.at(row, RADIUS_RATIO);
    return static_cast<float>(ks_factor * std::pow(rh, TWO_THIRDS) *
                              std::sqrt(static_cast<double>(design.i)));
}

}  // namespace

// In speed mode neither branch runs: v and TAU pass through as the design holds them.
void complete_line_result(DesignMode mode, const LineContext& line, float q, LineDesign& design,
                          LineResult& result) {
    const DuctTable& table = line.table;
    const int row = row_of_fill(design.fill_ratio);
    if (mode == DesignMode::shear_stress) {
        design.v = table_speed(table, row, line.parameters, design);
    } else if (mode == DesignMode::slope) {
        design.v = table_speed(table, row, line.parameters, design);
        // The cast of the first factor keeps the whole product in double until the end: 0.25 x
        // 9810 x 1 x 0.004 gives 9.81 N/m^2.
        design.tau = static_cast<float>(static_cast<double>(table.at(row, RADIUS_RATIO)) *
                                        SPECIFIC_WEIGHT * design.d * design.i);
    }

    result.diameter_m = design.d;
    result.fill_ratio = design.fill_ratio;
    result.speed_ms = design.v;
    result.flow_ls = q;
    result.slope = design.i;
    result.shear_stress = design.tau;
}

void write_line_block(TextChannel& report, const LineRecord& record, const LineResult& result) {
    write_fixed_texts(report, block_title);
    // The title leaves its line open, so the label and the colon that starts the headings complete
    // it, as in "For line from A1:".
    write_text(report, record.label, Separator::stay);
    write_fixed_texts(report, block_headings);
    // The values must keep the order of the mask and of the headings, D, y/D, v, Q, i, TAU.
    write_fixed_row<LINE_BLOCK_ROW>(report, result.diameter_m, result.fill_ratio, result.speed_ms,
                                    result.flow_ls, result.slope, result.shear_stress);
}

}  // namespace stormsewer
