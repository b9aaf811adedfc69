#include "design/line_result.h"

#include <cmath>

#include "text/numeric_mask.h"

namespace stormsewer {

namespace {

constexpr const char* BLOCK_HEADERS[] = {"   D ",  "      y/D  ", "    v    ",
                                         "   Q  ", "     i     ", "    TAU  "};
constexpr const char* BLOCK_UNITS[] = {"   m ",  "       -   ", "   m/s   ",
                                       "  l/s ", "     -     ", "   N/m^2"};

// Gauckler-Strickler speed at the table row, with its velocity factor.
float table_speed(const DuctTable& table, int row, const SystemParameters& parameters,
                  const LineDesign& design) {
    const auto ks_factor =
        static_cast<float>(static_cast<double>(parameters.ks) * table.at(row, VELOCITY_FACTOR));
    const double rh = static_cast<double>(design.d) * table.at(row, RADIUS_RATIO);
    return static_cast<float>(ks_factor * std::pow(rh, TWO_THIRDS) *
                              std::sqrt(static_cast<double>(design.i)));
}

void write_items(TextChannel& report, const char* const (&items)[6]) {
    for (int index = 0; index < 6; ++index) {
        write_text(report, items[index], index == 5 ? Separator::end : Separator::stay);
    }
}

}  // namespace

void complete_line_result(DesignMode mode, const LineContext& line, float q, LineDesign& design,
                          LineResult& result) {
    const DuctTable& table = line.table;
    const int row = row_of_fill(design.fill_ratio);
    if (mode == DesignMode::shear_stress) {
        design.v = table_speed(table, row, line.parameters, design);
    } else if (mode == DesignMode::slope) {
        design.v = table_speed(table, row, line.parameters, design);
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
    write_text(report, " ", Separator::end);
    write_text(report, "For line from ", Separator::stay);
    write_text(report, record.label, Separator::stay);
    write_text(report, ":", Separator::end);
    write_items(report, BLOCK_HEADERS);
    write_items(report, BLOCK_UNITS);
    write_masked_row(report, LINE_BLOCK_MASK,
                     {single_value(result.diameter_m), single_value(result.fill_ratio),
                      single_value(result.speed_ms), single_value(result.flow_ls),
                      single_value(result.slope), single_value(result.shear_stress)});
}

}  // namespace stormsewer
