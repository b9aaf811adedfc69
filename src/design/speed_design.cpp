/*
 * Dimensions a line at a fixed speed in two stages. The section step turns the iteration's flow
 * into a section; the diameter lookup then reads that section from the iteration, so it must run
 * after the step. For the diameter tried it takes the filling from the duct table and, if that is
 * accepted, derives slope and shear stress. Both stages write their row to the console first and
 * reuse its characters for the report.
 */
#include "design/speed_design.h"

#include <cmath>

#include "text/numeric_mask.h"

namespace stormsewer {

namespace {

// A report mask has the same number of fields and the same decimals as its console partner; only
// field widths differ. A change to one mask of a pair needs the matching change in the other.
constexpr RowMask CONSOLE_ITERATION_ROW = row_mask(SPEED_CONSOLE_ITERATION_MASK);
constexpr RowMask REPORT_ITERATION_ROW = row_mask(SPEED_REPORT_ITERATION_MASK);
constexpr RowMask CONSOLE_DIAMETER_ROW = row_mask(SPEED_CONSOLE_DIAMETER_MASK);
constexpr RowMask REPORT_DIAMETER_ROW = row_mask(SPEED_REPORT_DIAMETER_MASK);

// The report's rows are the console's with wider fields: made from the
// console's characters where the values fit.
void write_iteration_rows(OutputChannels& channels, const StorageIteration& iteration) {
    const std::string_view row = write_fixed_row<CONSOLE_ITERATION_ROW>(
        channels.console, iteration.vo_shown, iteration.u, iteration.q, iteration.section_m2,
        iteration.working_vop);
    write_fixed_row_widened<CONSOLE_ITERATION_ROW, REPORT_ITERATION_ROW>(
        channels.report, row, iteration.vo_shown, iteration.u, iteration.q, iteration.section_m2,
        iteration.working_vop);
}

void write_diameter_rows(OutputChannels& channels, const StorageIteration& iteration,
                         const LineDesign& design) {
    const std::string_view row = write_fixed_row<CONSOLE_DIAMETER_ROW>(
        channels.console, iteration.vo_shown, iteration.u, iteration.q, iteration.section_m2,
        iteration.working_vop, design.d, design.fill_ratio);
    write_fixed_row_widened<CONSOLE_DIAMETER_ROW, REPORT_DIAMETER_ROW>(
        channels.report, row, iteration.vo_shown, iteration.u, iteration.q, iteration.section_m2,
        iteration.working_vop, design.d, design.fill_ratio);
}

constexpr FixedText CONSOLE_HEADINGS[] = {
    {" ", Separator::end},
    {"     VO         U        Q       A'       VOP=A'L     D      y/D", Separator::end},
    {"  m^3/ha     l/s,ha     l/s      m^2        m^3       m       -", Separator::end},
    {" ", Separator::end},
};
// The report's title with the fixed speed between these two runs, then its
// heading and unit lines.
constexpr FixedText REPORT_TITLE[] = {
    {" ", Separator::end},
    {"Line dimensioned by fixing the speed in ", Separator::stay},
};
// The first text completes the title line that REPORT_TITLE and the speed leave open.
constexpr FixedText REPORT_HEADINGS[] = {
    {" m/s", Separator::end},
    {" ", Separator::end},
    {"    VO", Separator::zone},
    {"    U", Separator::zone},
    {"   Q", Separator::zone},
    {" A'", Separator::stay},
    {"        VOP=A'L", Separator::stay},
    {"       D", Separator::stay},
    {"      y/D", Separator::end},
    {"  m^3/ha", Separator::zone},
    {" l/s,ha", Separator::zone},
    {"  l/s", Separator::zone},
    {"m^2", Separator::zone},
    {"m^3", Separator::stay},
    {"        m", Separator::zone},
    {"     -", Separator::end},
};
FixedTexts console_headings{CONSOLE_HEADINGS};
FixedTexts report_title{REPORT_TITLE};
FixedTexts report_headings{REPORT_HEADINGS};

}  // namespace

// The title and the speed both end with Separator::stay, so the three writes to the report must
// keep this order: a speed of 1.5 gives "Line dimensioned by fixing the speed in  1.5 m/s".
void write_speed_headings(OutputChannels& channels, float v) {
    write_fixed_texts(channels.console, console_headings);
    TextChannel& report = channels.report;
    write_fixed_texts(report, report_title);
    write_single(report, v, Separator::stay);
    write_fixed_texts(report, report_headings);
}

void speed_section_step(OutputChannels& channels, StorageIteration& iteration,
                        const LineContext& line, const LineDesign& design) {
    // A' = (Q / v) x 0.001: the section that carries Q at the fixed speed,
    // whatever the diameter.
    const double quotient = static_cast<double>(iteration.q) / design.v;
    // FLOW_FACTOR brings l/s to m^3/s: 100 l/s at 2 m/s gives 50 x 0.001 = 0.05 m^2. The
    // arithmetic stays in double and is rounded to single once, here.
    const auto section = static_cast<float>(quotient * FLOW_FACTOR);
    apply_section(iteration, section, line.record.length_m, line.total_surface_ha);

    // Written after apply_section, since the row shows the section and the pipe volume that call
    // has just set.
    write_iteration_rows(channels, iteration);
}

// Changes nothing but its own result, so a diameter can be tried without touching a design. A
// section of 3.6 m^2 with D 2 m gives 3.6 / 4 = 0.9.
SpeedRow speed_row(float section_m2, const DuctTable& table, float d) {
    SpeedRow found;
    const double square = static_cast<double>(d) * d;
    found.area_ratio = static_cast<float>(section_m2 / square);
    found.row = nearest_row(table, AREA_RATIO, found.area_ratio);
    return found;
}

// The three ratios in the design are overwritten whatever the outcome, but i and tau only on
// acceptance. After a refusal they still hold their earlier values and do not belong to the new
// filling.
SpeedLookupOutcome speed_diameter_lookup(OutputChannels& channels,
                                         const StorageIteration& iteration, const LineContext& line,
                                         LineDesign& design) {
    const SpeedRow found = speed_row(iteration.section_m2, line.table, design.d);
    design.area_ratio = found.area_ratio;
    design.fill_ratio = line.table.at(found.row, FILL_RATIO);
    design.radius_ratio = line.table.at(found.row, RADIUS_RATIO);

    // Needs the filling just looked up, and comes before the limit is tested so that a refused
    // diameter leaves its row too.
    write_diameter_rows(channels, iteration, design);
    if (design.fill_ratio > MAX_SPEED_FILL_RATIO) return SpeedLookupOutcome::fill_too_high;

    // Gauckler-Strickler: v = KS RH^(2/3) i^(1/2), solved for i.
    const double rh = static_cast<double>(design.d) * design.radius_ratio;
    const double conveyance = line.parameters.ks * std::pow(rh, TWO_THIRDS);
    // The speed over KS RH^(2/3) is the square root of the slope, hence the square. With v 1, KS
    // 80, D 1 and a radius ratio of 0.25, the conveyance is about 31.75 and the slope about
    // 0.00099.
    design.i = static_cast<float>(std::pow(design.v / conveyance, 2.0));
    // Specific weight x RH x i, so the slope must be set first; the example above gives about
    // 2.43.
    design.tau = static_cast<float>(static_cast<double>(design.radius_ratio) * SPECIFIC_WEIGHT *
                                    design.d * design.i);
    return SpeedLookupOutcome::accepted;
}

}  // namespace stormsewer
