#include "design/slope_design.h"

#include <cmath>

#include "design/shear_design.h"
#include "text/numeric_mask.h"

namespace stormsewer {

namespace {

// Nine fields, of which a row fills eight: the row ends with the blank
// before the ninth.
constexpr const char* SLOPE_ROW_MASK =
    "###.## ######.## ###.## ##.### #####.###### #######.### ########.## #####.### "
    "############.###";

constexpr const char* SLOPE_HEADINGS[] = {
    "                                       Q        A RH^2/3",
    "   VO       U       Q      D       ----------   ---------       y/D     V_OP",
    "                                    KS i^1/2      D^8/3",
    " m^3/ha   l/s,ha   l/s     m          m^8/3         -            -       mc",
};

}  // namespace

void slope_line_start(Channels& channels, LineDesign& design) {
    design.i = ask_single(channels, SLOPE_PROMPT, true);
    design.d = ask_single(channels, DIAMETER_PROMPT, true);
    design.fill_ratio = INITIAL_FILL_RATIO;

    TextChannel& console = channels.console;
    write_text(console, " ", Separator::end);
    for (const char* heading : SLOPE_HEADINGS) write_text(console, heading, Separator::end);
    write_text(console, " ", Separator::end);

    TextChannel& report = channels.report;
    write_text(report, " ", Separator::end);
    write_text(report, "Line dimensioned by fixing the slope of the line in ", Separator::stay);
    write_single(report, design.i, Separator::end);
    write_text(report, " ", Separator::end);
    for (const char* heading : SLOPE_HEADINGS) write_text(report, heading, Separator::end);
}

SectionOutcome slope_section_step(Channels& channels, StorageIteration& iteration,
                                  const DuctTable& table, const SystemParameters& parameters,
                                  const LineRecord& record, float total_surface_ha,
                                  LineDesign& design, LineResult& result) {
    const auto z = static_cast<float>((static_cast<double>(FLOW_FACTOR) * iteration.q) /
                                      (std::sqrt(static_cast<double>(design.i)) * parameters.ks));
    const auto z_ratio =
        static_cast<float>(z / std::pow(static_cast<double>(design.d), EIGHT_THIRDS));

    for (TextChannel* channel : {&channels.console, &channels.report}) {
        write_masked_row(*channel, SLOPE_ROW_MASK,
                         {single_value(iteration.vo_shown), double_value(iteration.u),
                          single_value(iteration.q), single_value(design.d), single_value(z),
                          single_value(z_ratio), single_value(design.fill_ratio),
                          double_value(iteration.previous_vop)});
    }

    if (z_ratio > MAX_CONVEYANCE_RATIO) return SectionOutcome::fill_too_high;

    const int row = nearest_row(table, CONVEYANCE_RATIO, z_ratio);
    design.fill_ratio = table.at(row, FILL_RATIO);
    design.area_ratio = table.at(row, AREA_RATIO);
    const auto section = static_cast<float>(static_cast<double>(design.d) * design.area_ratio *
                                            design.d);
    iteration.section_m2 = section;
    apply_section(iteration, section, record.length_m, total_surface_ha, result);
    pause(channels);
    return SectionOutcome::section_applied;
}

}  // namespace stormsewer
