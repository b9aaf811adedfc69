/*
 * Turns a line's flow and slope into the ratio to search, finds the nearest table row and sends
 * the section of that row on. A row is applied in two steps, so a caller that already has its row
 * can go straight to the second. The line headings are written here too, around the one value that
 * varies.
 */
#include "design/conveyance_search.h"

#include <cmath>

namespace stormsewer {

ConveyanceTarget conveyance_target(float q, const LineDesign& design,
                                   const SystemParameters& parameters) {
    ConveyanceTarget target;
    target.z = static_cast<float>((static_cast<double>(FLOW_FACTOR) * q) /
                                  (std::sqrt(static_cast<double>(design.i)) * parameters.ks));
    // Divides z after its rounding to float, so the ratio carries that rounding.
    target.z_ratio =
        static_cast<float>(target.z / std::pow(static_cast<double>(design.d), EIGHT_THIRDS));
    return target;
}

float section_of(const LineDesign& design) {
    // Multiplied from the left in double and rounded once at the end; the tests compare the result
    // exactly.
    return static_cast<float>(static_cast<double>(design.d) * design.area_ratio * design.d);
}

void apply_conveyance_row(StorageIteration& iteration, const LineContext& line, float z_ratio,
                          LineDesign& design) {
    const int row = nearest_row(line.table, CONVEYANCE_RATIO, z_ratio);
    design.fill_ratio = line.table.at(row, FILL_RATIO);
    apply_row_section(iteration, line, row, design);
}

void apply_row_section(StorageIteration& iteration, const LineContext& line, int row,
                       LineDesign& design) {
    design.radius_ratio = line.table.at(row, RADIUS_RATIO);
    design.area_ratio = line.table.at(row, AREA_RATIO);
    // section_of reads area_ratio, so the row's ratio has to be stored first.
    apply_section(iteration, section_of(design), line.record.length_m, line.total_surface_ha);
}

void write_line_headings(OutputChannels& channels, LineHeadings& headings, float fixed_value) {
    write_fixed_texts(channels.console, headings.console);
    TextChannel& report = channels.report;
    write_fixed_texts(report, headings.report_title);
    write_single(report, fixed_value, headings.after_value);
    write_fixed_texts(report, headings.report_headings);
}

}  // namespace stormsewer
