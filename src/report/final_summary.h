// The final summary of a run: the table of all lines, the totals and the
// length-weighted means, and the copy of the input file for reassembly.
#pragma once

#include <cstddef>
#include <string>

#include "input/line_storage.h"
#include "text/output_channels.h"

namespace stormsewer {

// A line's row of the summary table, and the values of the totals block.
inline constexpr std::string_view SUMMARY_ROW_MASK =
    "#######.## ########.## ##.### ####.## ###.### ###.## ##.##### ##.###";
inline constexpr std::string_view TOTAL_MASK = "#######.##";
inline constexpr std::string_view MEAN_MASK = "#######.###";

struct SummaryTotals {
    float total_length_m = 0;
    float mean_diameter_m = 0;
    float mean_speed_ms = 0;
    float mean_slope = 0;
    float mean_shear_stress = 0;
    float mean_fill_ratio = 0;
};

SummaryTotals compute_summary_totals(const LineStorage& storage);

// The rows of the summary table, each on the report, then on the console.
void write_summary_rows(TextChannel& report, TextChannel& console, const LineStorage& storage);

// S tot. in m^2 as the summary shows it: the single value in hectares times
// 10000, exact in double.
double square_metres(float surface_ha);

// What the summary shows under its table: the totals and means, the
// system's surface (that of its last line) and its PHI tot.
struct SummaryFigures {
    SummaryTotals totals;
    double last_surface_m2 = 0;
    float phi_tot = 0;
};

SummaryFigures summary_figures(const LineStorage& storage, float phi_tot);

// The summary as far as the report takes it: the table on both channels,
// then the totals in the report, which ends there. The console's end follows
// once the report is closed (write_results_saved), so that a report that
// could not be written whole is never said to be saved.
void write_final_summary(OutputChannels& channels, const LineStorage& storage,
                         const SummaryFigures& figures);

// The console's end of the summary: where the results are saved, then the
// totals.
void write_results_saved(TextChannel& console, const std::string& report_file_name,
                         const SummaryFigures& figures);

}  // namespace stormsewer
