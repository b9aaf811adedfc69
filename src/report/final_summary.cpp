/*
 * Turns the stored lines into a table and a block of totals, on the report and on the console.
 * summary_figures works out the totals, the length-weighted means and the last line's surface
 * ahead of the writing. write_final_summary writes the table on both channels and the block on the
 * report; write_results_saved later puts the block on the console from the figures it is given.
 * Records and results are read by one number k, counted from 1, so result k must belong to record
 * k.
 */
#include "report/final_summary.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input/system_parameters.h"
#include "report/banner.h"
#include "text/console.h"
#include "text/numeric_mask.h"
#include "text/text_channel.h"

namespace stormsewer {

namespace {

constexpr double SQUARE_METRES_PER_HECTARE = 10000.0;

constexpr std::string_view SUMMARY_TITLE = "                              SUMMARY";
constexpr std::string_view SUMMARY_HEADINGS =
    "Line from   L           ST      D      y/D      v      Q       i      TAU";
constexpr std::string_view SUMMARY_UNITS =
    "    -       m          m^2      m       -      m/s    l/s      -     N/m^2";
constexpr std::string_view ROW_INDENT = "    ";

constexpr std::string_view SAVED_IN = "The results are saved in ";
constexpr std::string_view SAVED_IN_END = " file";

// A value line of the totals block: a 42-character text, a zone (to
// position 57), then one value. The heading ends its line at once.
constexpr std::string_view TOTALS_HEADING = "\\\\For systems to reassemble//";
constexpr std::string_view TOTALS_RULE = "__________________________________________";
constexpr std::string_view TOTAL_LENGTH = "Total length of the line is          [m]  ";
constexpr std::string_view TOTAL_SURFACE = "Total surface of the line is        [m^2] ";
constexpr std::string_view TOTAL_PHI = "Totale PHI of the line is            [-]  ";
constexpr std::string_view MEAN_SPEED = "Weighted mean of speed              [m/s] ";
constexpr std::string_view MEAN_SHEAR_STRESS = "Weighted mean of TAU               [N/m^2]";
constexpr std::string_view MEAN_SLOPE = "Weighted mean of slope               [-]  ";
constexpr std::string_view MEAN_DIAMETER = "Weighted mean of diameter            [m]  ";
constexpr std::string_view MEAN_FILL_RATIO = "Weighted mean of y/D media           [-]  ";

// The texts before the values must be exactly this wide for the values to stand under each other:
// 42 characters and 14 blanks put each value at position 57. A text edited to another length stops
// the build here.
constexpr std::size_t TOTALS_TEXT_WIDTH = 42;
static_assert(TOTALS_RULE.size() == TOTALS_TEXT_WIDTH);
static_assert(TOTAL_LENGTH.size() == TOTALS_TEXT_WIDTH);
static_assert(TOTAL_SURFACE.size() == TOTALS_TEXT_WIDTH);
static_assert(TOTAL_PHI.size() == TOTALS_TEXT_WIDTH);
static_assert(MEAN_SPEED.size() == TOTALS_TEXT_WIDTH);
static_assert(MEAN_SHEAR_STRESS.size() == TOTALS_TEXT_WIDTH);
static_assert(MEAN_SLOPE.size() == TOTALS_TEXT_WIDTH);
static_assert(MEAN_DIAMETER.size() == TOTALS_TEXT_WIDTH);
static_assert(MEAN_FILL_RATIO.size() == TOTALS_TEXT_WIDTH);

// Divides in double and rounds to single at the end: 700 / 400 gives 1.75. A total length of 0 is
// let through: 0 / 0 gives a NaN, which the masks show as -NAN, and the summary is still written.
float weighted_mean(float weighted_sum, float total_length) {
    return static_cast<float>(static_cast<double>(weighted_sum) /
                              static_cast<double>(total_length));
}

// It has to be constexpr, since it is a template argument of write_fixed_row and
// write_fixed_row_again.
constexpr RowMask SUMMARY_ROW = row_mask(SUMMARY_ROW_MASK);

// The start of a line's row: the indent and the line's label.
void write_row_label(TextChannel& channel, const LineRecord& record) {
    // The label is neither padded nor cut, so a longer one moves the row's values to the right:
    // those of "B22" stand one column further than those of "A1". Both items stay on the line for
    // the values to follow.
    ItemWriter row(channel);
    row.literal(ROW_INDENT, Separator::stay);
    row.text(record.label, Separator::stay);
}

// The values of a line's row after its label, on one channel: the characters
// as write_fixed_row gives them back.
std::string_view write_row_values(TextChannel& channel, const LineRecord& record,
                                  const LineResult& result) {
    const double surface_m2 = square_metres(result.total_surface_ha);
    // The values must come in the order of the mask's fields, which is that of the headings. One
    // too wide for its field is not cut: a flow of 1234.5 in "###.##" becomes "%1234.50" and moves
    // the rest of the row by two.
    return write_fixed_row<SUMMARY_ROW>(channel, record.length_m, surface_m2, result.diameter_m,
                                        result.fill_ratio, result.speed_ms, result.flow_ls,
                                        result.slope, result.shear_stress);
}

// A line's row in the report, then the same row on the console.
void write_line_rows(TextChannel& report, TextChannel& console, const LineRecord& record,
                     const LineResult& result) {
    const double surface_m2 = square_metres(result.total_surface_ha);
    write_row_label(report, record);
    // The view does not own its characters, so nothing more is written to the report until the
    // console has taken the row.
    const std::string_view row = write_row_values(report, record, result);
    write_row_label(console, record);
    // The values are passed again, in the same order, because the view cannot always stand in for
    // them: when the report is not open, the console formats its own row.
    write_fixed_row_again<SUMMARY_ROW>(console, row, record.length_m, surface_m2, result.diameter_m,
                                       result.fill_ratio, result.speed_ms, result.flow_ls,
                                       result.slope, result.shear_stress);
}

// One line of text on two channels, `first` written first.
void write_line_on_both(TextChannel& first, TextChannel& second, std::string_view text) {
    write_text(first, text, Separator::end);
    write_text(second, text, Separator::end);
}

void write_total(TextChannel& channel, std::string_view text, std::string_view mask,
                 MaskValue value) {
    write_text(channel, text, Separator::zone);
    // The masked row also ends the line, so the next total starts on a new one.
    write_masked_row(channel, mask, {value});
}

// TOTAL_MASK shows two decimals and MEAN_MASK three, so a mean slope of 0.009875 appears as 0.010.
// The mean diameter and y/D take the two-decimal mask.
void write_totals_block(TextChannel& channel, const SummaryTotals& totals, double last_surface_m2,
                        float phi_tot) {
    write_text(channel, TOTALS_HEADING, Separator::end);
    write_total(channel, TOTAL_LENGTH, TOTAL_MASK, single_value(totals.total_length_m));
    write_total(channel, TOTAL_SURFACE, TOTAL_MASK, double_value(last_surface_m2));
    write_total(channel, TOTAL_PHI, TOTAL_MASK, single_value(phi_tot));
    write_text(channel, TOTALS_RULE, Separator::end);
    write_total(channel, MEAN_SPEED, MEAN_MASK, single_value(totals.mean_speed_ms));
    write_total(channel, MEAN_SHEAR_STRESS, MEAN_MASK, single_value(totals.mean_shear_stress));
    write_total(channel, MEAN_SLOPE, MEAN_MASK, single_value(totals.mean_slope));
    write_text(channel, TOTALS_RULE, Separator::end);
    write_total(channel, MEAN_DIAMETER, TOTAL_MASK, single_value(totals.mean_diameter_m));
    write_total(channel, MEAN_FILL_RATIO, TOTAL_MASK, single_value(totals.mean_fill_ratio));
}

}  // namespace

double square_metres(float surface_ha) {
    // The surface is widened before the product: a single has 24 significant bits and 10000 = 625
    // * 16 adds at most 10, which fits the 53 of a double. In single the product could be rounded.
    return static_cast<double>(surface_ha) * SQUARE_METRES_PER_HECTARE;
}

void write_summary_rows(TextChannel& report, TextChannel& console, const LineStorage& storage) {
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        write_line_rows(report, console, storage.record(k), storage.result(k));
    }
}

// The sums are singles, rounded after each line, so their last digits can depend on the order of
// the lines. Holding them in double could change the printed figures.
SummaryTotals compute_summary_totals(const LineStorage& storage) {
    float total_length = 0;
    float diameter_sum = 0;
    float speed_sum = 0;
    float slope_sum = 0;
    float shear_stress_sum = 0;
    float fill_ratio_sum = 0;
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        // Held as a double so that the products below are computed in double, not rounded to
        // single before they are added.
        const double length = storage.record(k).length_m;
        const LineResult& result = storage.result(k);
        // Each product of two singles is exact in double.
        total_length = add_to_sum(total_length, length);
        diameter_sum = add_to_sum(diameter_sum, length * result.diameter_m);
        speed_sum = add_to_sum(speed_sum, length * result.speed_ms);
        slope_sum = add_to_sum(slope_sum, length * result.slope);
        shear_stress_sum = add_to_sum(shear_stress_sum, length * result.shear_stress);
        fill_ratio_sum = add_to_sum(fill_ratio_sum, length * result.fill_ratio);
    }

    SummaryTotals totals;
    totals.total_length_m = total_length;
    // All means share this divisor, so a line whose result is all zeros still pulls them down: 100
    // m at 2.0 m/s and 300 m without a result give 200 / 400 = 0.5.
    totals.mean_diameter_m = weighted_mean(diameter_sum, total_length);
    totals.mean_speed_ms = weighted_mean(speed_sum, total_length);
    totals.mean_slope = weighted_mean(slope_sum, total_length);
    totals.mean_shear_stress = weighted_mean(shear_stress_sum, total_length);
    totals.mean_fill_ratio = weighted_mean(fill_ratio_sum, total_length);
    return totals;
}

SummaryFigures summary_figures(const LineStorage& storage, float phi_tot) {
    SummaryFigures figures;
    figures.totals = compute_summary_totals(storage);
    // The system's surface is that of its last line, which drains it all; a
    // system without lines has none.
    const std::size_t last = storage.size();
    // Surfaces are not added up: lines of 0.5 and 1.2345 ha show about 12345 m^2, not 17345. The
    // test for 0 also keeps result(0) from being asked for, as numbering starts at 1.
    figures.last_surface_m2 =
        last == 0 ? 0.0 : square_metres(storage.result(last).total_surface_ha);
    figures.phi_tot = phi_tot;
    return figures;
}

// The figures are not checked against the storage; the caller must have taken them from the same
// lines, or table and totals disagree.
void write_final_summary(OutputChannels& channels, const LineStorage& storage,
                         const SummaryFigures& figures) {
    TextChannel& console = channels.console;
    TextChannel& report = channels.report;

    write_text(report, BLANK_LINE, Separator::end);
    clear_screen(console);
    write_line_on_both(report, console, RULE_LINE);
    write_line_on_both(report, console, SUMMARY_TITLE);
    // The console comes first here, unlike in the neighbouring calls; the text of each channel is
    // the same either way.
    write_line_on_both(console, report, BLANK_LINE);
    write_line_on_both(report, console, SUMMARY_HEADINGS);
    write_line_on_both(report, console, SUMMARY_UNITS);
    write_summary_rows(report, console, storage);

    // These two blank lines go to the report alone; the console gets its own in
    // write_results_saved.
    write_text(report, BLANK_LINE, Separator::end);
    write_text(report, BLANK_LINE, Separator::end);
    write_totals_block(report, figures.totals, figures.last_surface_m2, figures.phi_tot);
}

void write_results_saved(TextChannel& console, const std::string& report_file_name,
                         const SummaryFigures& figures) {
    write_text(console, BLANK_LINE, Separator::end);
    // The three pieces form one line, as the first two stay on it; the blanks around the file name
    // belong to the constants.
    write_text(console, SAVED_IN, Separator::stay);
    write_text(console, report_file_name, Separator::stay);
    write_text(console, SAVED_IN_END, Separator::end);
    write_text(console, BLANK_LINE, Separator::end);
    write_text(console, BLANK_LINE, Separator::end);
    write_totals_block(console, figures.totals, figures.last_surface_m2, figures.phi_tot);
}

}  // namespace stormsewer
