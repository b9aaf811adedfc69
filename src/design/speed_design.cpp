#include "design/speed_design.h"

#include <cmath>

#include "text/numeric_mask.h"

namespace stormsewer {

namespace {

void write_iteration_row(TextChannel& channel, const char* mask,
                         const StorageIteration& iteration) {
    write_masked_row(
        channel, mask,
        {single_value(iteration.vo_shown), double_value(iteration.u), single_value(iteration.q),
         single_value(iteration.section_m2), double_value(iteration.working_vop)});
}

void write_diameter_row(TextChannel& channel, const char* mask, const StorageIteration& iteration,
                        const LineDesign& design) {
    write_masked_row(
        channel, mask,
        {single_value(iteration.vo_shown), double_value(iteration.u), single_value(iteration.q),
         single_value(iteration.section_m2), double_value(iteration.working_vop),
         single_value(design.d), single_value(design.fill_ratio)});
}

}  // namespace

void write_speed_headings(Channels& channels, float v) {
    TextChannel& console = channels.console;
    write_text(console, " ", Separator::end);
    write_text(console, "     VO         U        Q       A'       VOP=A'L     D      y/D",
               Separator::end);
    write_text(console, "  m^3/ha     l/s,ha     l/s      m^2        m^3       m       -",
               Separator::end);
    write_text(console, " ", Separator::end);

    TextChannel& report = channels.report;
    write_text(report, " ", Separator::end);
    write_text(report, "Line dimensioned by fixing the speed in ", Separator::stay);
    write_single(report, v, Separator::stay);
    write_text(report, " m/s", Separator::end);
    write_text(report, " ", Separator::end);
    write_text(report, "    VO", Separator::zone);
    write_text(report, "    U", Separator::zone);
    write_text(report, "   Q", Separator::zone);
    write_text(report, " A'", Separator::stay);
    write_text(report, "        VOP=A'L", Separator::stay);
    write_text(report, "       D", Separator::stay);
    write_text(report, "      y/D", Separator::end);
    write_text(report, "  m^3/ha", Separator::zone);
    write_text(report, " l/s,ha", Separator::zone);
    write_text(report, "  l/s", Separator::zone);
    write_text(report, "m^2", Separator::zone);
    write_text(report, "m^3", Separator::stay);
    write_text(report, "        m", Separator::zone);
    write_text(report, "     -", Separator::end);
}

void speed_section_step(Channels& channels, StorageIteration& iteration, const LineContext& line,
                        const LineDesign& design) {
    // A' = (Q / v) x 0.001: the section that carries Q at the fixed speed,
    // whatever the diameter.
    const double quotient = static_cast<double>(iteration.q) / design.v;
    const auto section = static_cast<float>(quotient * FLOW_FACTOR);
    apply_section(iteration, section, line.record.length_m, line.total_surface_ha);

    write_iteration_row(channels.console, SPEED_CONSOLE_ITERATION_MASK, iteration);
    write_iteration_row(channels.report, SPEED_REPORT_ITERATION_MASK, iteration);
}

SpeedRow speed_row(float section_m2, const DuctTable& table, float d) {
    SpeedRow found;
    const double square = static_cast<double>(d) * d;
    found.area_ratio = static_cast<float>(section_m2 / square);
    found.row = nearest_row(table, AREA_RATIO, found.area_ratio);
    return found;
}

SpeedLookupOutcome speed_diameter_lookup(Channels& channels, const StorageIteration& iteration,
                                         const LineContext& line, LineDesign& design) {
    const SpeedRow found = speed_row(iteration.section_m2, line.table, design.d);
    design.area_ratio = found.area_ratio;
    design.fill_ratio = line.table.at(found.row, FILL_RATIO);
    design.radius_ratio = line.table.at(found.row, RADIUS_RATIO);

    write_diameter_row(channels.console, SPEED_CONSOLE_DIAMETER_MASK, iteration, design);
    write_diameter_row(channels.report, SPEED_REPORT_DIAMETER_MASK, iteration, design);
    if (design.fill_ratio > MAX_SPEED_FILL_RATIO) return SpeedLookupOutcome::fill_too_high;

    // Gauckler-Strickler: v = KS RH^(2/3) i^(1/2), solved for i.
    const double rh = static_cast<double>(design.d) * design.radius_ratio;
    const double conveyance = line.parameters.ks * std::pow(rh, TWO_THIRDS);
    design.i = static_cast<float>(std::pow(design.v / conveyance, 2.0));
    design.tau = static_cast<float>(static_cast<double>(design.radius_ratio) * SPECIFIC_WEIGHT *
                                    design.d * design.i);
    return SpeedLookupOutcome::accepted;
}

}  // namespace stormsewer
