#include "hydrology/catchment.h"

#include <cmath>
#include <string_view>

#include "text/numeric_mask.h"
#include "text/text_channel.h"

namespace stormsewer {

namespace {

// 1 mm/h of rain on 1 ha is 10 / 3.6 l/s.
constexpr double RAIN_UNIT_FACTOR = 3.6;

// Heading and unit lines; the Kc column is spaced differently on the console
// and in the report.
constexpr FixedText CONSOLE_HEADINGS[] = {
    {"  L", Separator::zone},      {"S aff.", Separator::zone}, {"S tot.", Separator::zone},
    {"PHI tot.", Separator::zone}, {"     Kc", Separator::end}, {"  m", Separator::zone},
    {"  ha", Separator::zone},     {"  ha", Separator::zone},   {"   -", Separator::zone},
    {"    -", Separator::end},
};
constexpr FixedText REPORT_HEADINGS[] = {
    {"  L", Separator::zone},      {"S aff.", Separator::zone}, {"S tot.", Separator::zone},
    {"PHI tot.", Separator::zone}, {"    Kc", Separator::end},  {"  m", Separator::zone},
    {"  ha", Separator::zone},     {"  ha", Separator::zone},   {"   -", Separator::zone},
    {"     -", Separator::end},
};
constexpr RowMask CATCHMENT_ROW = row_mask(CATCHMENT_ROW_MASK);
FixedTexts console_headings{CONSOLE_HEADINGS};
FixedTexts report_headings{REPORT_HEADINGS};

}  // namespace

LineCatchment accumulate_catchment(const LineRecord& record, std::size_t k,
                                   Catchment& catchment) {
    CatchmentSums& sums = catchment.sums;

    if (record.kind == EXT) {
        // A new branch: its sums start over at this line. Its pipe-volume
        // sum covers the lines before the current one, none yet.
        catchment.branch_start = k;
        sums.branch_surface = 0;
        sums.branch_weighted = 0;
        sums.branch_pipe_volume = 0;
    }

    // S x PHI is exact in double; it is added to the sum without rounding.
    const double weighted = static_cast<double>(record.surface_ha) * record.phi;
    sums.branch_surface = add_to_sum(sums.branch_surface, record.surface_ha);
    sums.branch_weighted = add_to_sum(sums.branch_weighted, weighted);
    sums.all_surface = add_to_sum(sums.all_surface, record.surface_ha);
    sums.all_weighted = add_to_sum(sums.all_weighted, weighted);

    LineCatchment figures;
    if (record.kind == EXT) {
        figures.total_surface_ha = record.surface_ha;
        figures.phi_tot = record.phi;  // its own PHI as read, not re-derived
        return figures;
    }
    // Before the first EXT line the branch sums have run from line 1, so an
    // INT line there gathers from line 1.
    const bool in_branch = record.kind == INT;
    figures.total_surface_ha = in_branch ? sums.branch_surface : sums.all_surface;
    const float weighted_sum = in_branch ? sums.branch_weighted : sums.all_weighted;
    figures.phi_tot = static_cast<float>(static_cast<double>(weighted_sum) /
                                         static_cast<double>(figures.total_surface_ha));
    return figures;
}

float rainfall_coefficient(const SystemParameters& parameters, float phi_tot) {
    const double n_eff = parameters.n_eff;
    const double eps = parameters.eps;
    const auto rain = static_cast<float>(static_cast<double>(phi_tot) * 10.0 * parameters.a);
    const double quotient = rain / (std::pow(RAIN_UNIT_FACTOR, n_eff) * eps);
    const double kc = std::pow(quotient, 1.0 / (1.0 - n_eff)) / std::log(eps / (eps - 1.0));
    return static_cast<float>(kc);
}

void write_catchment_block(OutputChannels& channels, const LineRecord& record,
                           const LineCatchment& figures) {
    TextChannel& console = channels.console;
    write_fixed_texts(console, console_headings);
    // The row in one go: the channel's place stays at hand from value to value.
    {
        ItemWriter row(console);
        row.single(record.length_m, Separator::zone);
        row.single(record.surface_ha, Separator::zone);
        row.single(figures.total_surface_ha, Separator::zone);
        row.literal(" ", Separator::stay);
        row.single(figures.phi_tot, Separator::zone);
        row.literal("   ", Separator::stay);
        row.single(figures.kc, Separator::end);
    }

    TextChannel& report = channels.report;
    write_fixed_texts(report, report_headings);
    write_fixed_row<CATCHMENT_ROW>(report, record.length_m, record.surface_ha,
                                   figures.total_surface_ha, figures.phi_tot, figures.kc);
}

void add_pipe_volume(Catchment& catchment, double pipe_volume_m3) {
    CatchmentSums& sums = catchment.sums;
    sums.branch_pipe_volume = add_to_sum(sums.branch_pipe_volume, pipe_volume_m3);
    sums.all_pipe_volume = add_to_sum(sums.all_pipe_volume, pipe_volume_m3);
}

}  // namespace stormsewer
