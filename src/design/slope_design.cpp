/*
 * Carries out one section step for a line whose slope is typed in. The flow and the current design
 * give a conveyance ratio, and the row showing it goes to both channels. The ratio then decides
 * whether the step is refused or a table row is applied to the iteration and the design.
 */
#include "design/slope_design.h"

#include <string_view>

#include "design/conveyance_search.h"
#include "text/numeric_mask.h"

namespace stormsewer {

namespace {

// Console and report share these four lines, so their spacing has to follow the field widths of
// SLOPE_ROW_MASK for both.
constexpr std::string_view SLOPE_HEADINGS[] = {
    "                                       Q        A RH^2/3",
    "   VO       U       Q      D       ----------   ---------       y/D     V_OP",
    "                                    KS i^1/2      D^8/3",
    " m^3/ha   l/s,ha   l/s     m          m^8/3         -            -       mc",
};
constexpr FixedText CONSOLE_HEADINGS[] = {
    {" ", Separator::end},
    {SLOPE_HEADINGS[0], Separator::end},
    {SLOPE_HEADINGS[1], Separator::end},
    {SLOPE_HEADINGS[2], Separator::end},
    {SLOPE_HEADINGS[3], Separator::end},
    {" ", Separator::end},
};
constexpr FixedText REPORT_TITLE[] = {
    {" ", Separator::end},
    {"Line dimensioned by fixing the slope of the line in ", Separator::stay},
};
// The report names no unit after the slope: the value ends its line.
constexpr FixedText REPORT_HEADINGS[] = {
    {" ", Separator::end},
    {SLOPE_HEADINGS[0], Separator::end},
    {SLOPE_HEADINGS[1], Separator::end},
    {SLOPE_HEADINGS[2], Separator::end},
    {SLOPE_HEADINGS[3], Separator::end},
};
constexpr RowMask SLOPE_ROW = row_mask(SLOPE_ROW_MASK);
LineHeadings slope_headings{FixedTexts{CONSOLE_HEADINGS}, FixedTexts{REPORT_TITLE}, Separator::end,
                            FixedTexts{REPORT_HEADINGS}};

}  // namespace

void write_slope_headings(OutputChannels& channels, float i) {
    write_line_headings(channels, slope_headings, i);
}

SectionOutcome slope_section_step(OutputChannels& channels, StorageIteration& iteration,
                                  const LineContext& line, LineDesign& design) {
    const ConveyanceTarget target = conveyance_target(iteration.q, design, line.parameters);

    // The same row on the console and in the report.
    const std::string_view row = write_fixed_row<SLOPE_ROW>(
        channels.console, iteration.vo_shown, iteration.u, iteration.q, design.d, target.z,
        target.z_ratio, design.fill_ratio, iteration.previous_vop);
    write_fixed_row_again<SLOPE_ROW>(channels.report, row, iteration.vo_shown, iteration.u,
                                     iteration.q, design.d, target.z, target.z_ratio,
                                     design.fill_ratio, iteration.previous_vop);

    // The row is already written here, so a refused step still shows its ratio. With Q 100 l/s, KS
    // 80 and slope 0.004, Z is 0.0198: D 1 m passes with that same ratio, while D 0.05 m gives
    // about 58 and is refused.
    if (target.z_ratio > MAX_CONVEYANCE_RATIO) return SectionOutcome::fill_too_high;
    // Comes after the row because it replaces the filling, and the row shows the one the step
    // began with.
    apply_conveyance_row(iteration, line, target.z_ratio, design);
    return SectionOutcome::section_applied;
}

}  // namespace stormsewer
