/*
 * Carries out one section step at a fixed shear stress and prints its headings and its row. The
 * slope is found from TAU at the filling the step starts with, then Q at that slope gives the
 * conveyance ratio to look for in the duct table. The filling found becomes the start of the next
 * step, which is how slope and filling approach each other. When no filling can carry Q, the step
 * reports it to its caller and leaves the section alone.
 */
#include "design/shear_design.h"

#include <string_view>

#include "design/conveyance_search.h"
#include "text/numeric_mask.h"

namespace stormsewer {

namespace {

// Kept once and used by both sets of headings, because the same row of values is printed under
// them on the console and in the report.
constexpr std::string_view SHEAR_HEADINGS[] = {
    "                                                     Q/KS i^1/2   A RH^2/3",
    "   VO       U       Q      D     y/D     RH     i    ----------   --------",
    "                                                        m^8/3      D^8/3",
    " m^3/ha   l/s,ha   l/s     m      -       m     -         -          -",
};
constexpr FixedText CONSOLE_HEADINGS[] = {
    {" ", Separator::end},
    {SHEAR_HEADINGS[0], Separator::end},
    {SHEAR_HEADINGS[1], Separator::end},
    {SHEAR_HEADINGS[2], Separator::end},
    {SHEAR_HEADINGS[3], Separator::end},
    {" ", Separator::end},
};
constexpr FixedText REPORT_TITLE[] = {
    {" ", Separator::end},
    {"Line dimensioned by fixing the shear stress in ", Separator::stay},
};
constexpr FixedText REPORT_HEADINGS[] = {
    {" N/m^2", Separator::end},          {" ", Separator::end},
    {SHEAR_HEADINGS[0], Separator::end}, {SHEAR_HEADINGS[1], Separator::end},
    {SHEAR_HEADINGS[2], Separator::end}, {SHEAR_HEADINGS[3], Separator::end},
};
constexpr RowMask SHEAR_ROW = row_mask(SHEAR_ROW_MASK);
// The report title stays open on its line, so that TAU and then " N/m^2" complete the sentence
// before the column headings begin.
LineHeadings shear_headings{FixedTexts{CONSOLE_HEADINGS}, FixedTexts{REPORT_TITLE}, Separator::stay,
                            FixedTexts{REPORT_HEADINGS}};

}  // namespace

void write_shear_headings(OutputChannels& channels, float tau) {
    write_line_headings(channels, shear_headings, tau);
}

SectionOutcome shear_section_step(OutputChannels& channels, StorageIteration& iteration,
                                  const LineContext& line, LineDesign& design) {
    // The slope that gives TAU = 9810 RH i at the current filling.
    const float fill_used = design.fill_ratio;
    // RH/D belongs to the filling before the search; the printed row shows that same filling, so
    // its y/D, RH and i agree with one another.
    design.radius_ratio = line.table.at(row_of_fill(fill_used), RADIUS_RATIO);
    const auto rh = static_cast<float>(static_cast<double>(design.d) * design.radius_ratio);
    // The slope must be set before the conveyance target is computed, since Z depends on it. With
    // TAU 2, D 1 m and RH/D 0.25, i is 2 / (0.25 x 9810), about 0.000815.
    design.i = static_cast<float>(design.tau / (static_cast<double>(rh) * SPECIFIC_WEIGHT));

    // Z = Q / (KS i^(1/2)) and its ratio to D^(8/3), searched in the
    // conveyance column.
    const ConveyanceTarget target = conveyance_target(iteration.q, design, line.parameters);

    // The same row on the console and in the report.
    const std::string_view row =
        write_fixed_row<SHEAR_ROW>(channels.console, iteration.vo_shown, iteration.u, iteration.q,
                                   design.d, fill_used, rh, design.i, target.z, target.z_ratio);
    write_fixed_row_again<SHEAR_ROW>(channels.report, row, iteration.vo_shown, iteration.u,
                                     iteration.q, design.d, fill_used, rh, design.i, target.z,
                                     target.z_ratio);

    // A ratio equal to the limit is still searched: Q 335.3 l/s with KS, i and D all 1 gives
    // exactly 0.3353 and passes. Above it the row is already printed and the slope already
    // changed, but the filling is still the one the step began with.
    if (target.z_ratio > MAX_CONVEYANCE_RATIO) return SectionOutcome::fill_too_high;
    apply_conveyance_row(iteration, line, target.z_ratio, design);
    return SectionOutcome::section_applied;
}

// The row comes from row_of_chosen_fill, not from the row_of_fill used in the step, and the two
// differ: a typed 0.5 takes row 49, where row_of_fill gives row 50. With D 1 m the section is then
// 0.49 m^2, while y/D stays 0.5.
void section_from_typed_fill(StorageIteration& iteration, const LineContext& line,
                             LineDesign& design) {
    // The typed y/D is kept as typed; its row gives the section.
    apply_row_section(iteration, line, row_of_chosen_fill(design.fill_ratio), design);
}

}  // namespace stormsewer
