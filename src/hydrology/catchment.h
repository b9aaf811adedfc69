// Catchment of a line: the surface draining through it (S tot.), its
// weighted runoff coefficient (PHI tot.) and the rainfall coefficient Kc.
#pragma once

#include <cstddef>

#include "input/line_storage.h"
#include "input/system_parameters.h"
#include "text/output_channels.h"

namespace stormsewer {

// The catchment row of the report: L, S aff., S tot., PHI tot. and Kc.
inline constexpr std::string_view CATCHMENT_ROW_MASK =
    "### ############.### #########.### #########.### ##############";

// Running sums over the lines designed so far, kept per branch and over all
// lines, so that no line's work grows with its number. Each sum adds the
// lines in ascending order, rounding to single after every addition, exactly
// as the literal sum over the range would.
struct CatchmentSums {
    float branch_surface = 0;   // S(j), j = branch start .. current line
    float branch_weighted = 0;  // S(j) x PHI(j), same range
    float all_surface = 0;      // S(j), j = 1 .. current line
    float all_weighted = 0;
    float branch_pipe_volume = 0;  // VOP(j), j = branch start .. previous line
    float all_pipe_volume = 0;     // VOP(j), j = 1 .. previous line
};

// The catchment of the lines designed so far: where the current branch
// starts, and the running sums.
struct Catchment {
    std::size_t branch_start = 0;  // the most recent EXT line; 0 before any
    CatchmentSums sums;
};

// The catchment figures of one line.
struct LineCatchment {
    float total_surface_ha = 0;  // S tot.
    float phi_tot = 0;
    float kc = 0;  // from PHI tot. by rainfall_coefficient
};

// Updates the branch start and the sums with line k, of this record, and
// gives its S tot.
// and PHI tot. Lines are accumulated once each, in order k = 1, 2, ...
LineCatchment accumulate_catchment(const LineRecord& record, std::size_t k, Catchment& catchment);

// Kc from PHI tot., a, n' and eps.
float rainfall_coefficient(const SystemParameters& parameters, float phi_tot);

// The catchment block of a line on console and report.
void write_catchment_block(OutputChannels& channels, const LineRecord& record,
                           const LineCatchment& figures);

// Adds the final VOP of line k (just designed) to the pipe-volume sums.
void add_pipe_volume(Catchment& catchment, double pipe_volume_m3);

}  // namespace stormsewer
