// The final summary of a run: the table of all lines, the totals and the
// length-weighted means, and the copy of the input file for reassembly.
#pragma once

#include <cstddef>
#include <string>

#include "input/line_storage.h"
#include "text/console.h"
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

// Writes the summary on console and report, closes the report and commits
// `copy` (the bytes of input_system.dat as the run read them) as
// `copy_file_name`. The report is closed before the console names it, so a
// report that could not be written whole is never said to be saved (the
// close throws WriteFailed). Returns false when the copy could not be made
// (a message on standard error names both files and the reason).
bool write_final_summary(OutputChannels& channels, const LineStorage& storage, float phi_tot,
                         const std::string& report_file_name, console::WholeFile& copy,
                         const std::string& copy_file_name);

}  // namespace stormsewer
