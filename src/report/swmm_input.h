// The designed system as an input file of the SWMM 5 dynamic simulator
// (5.2 format), which opens, draws and runs it as it stands: the design storm
// on a rain gage, one subcatchment, one junction and one conduit per line,
// a free outfall where a line flows nowhere, and a schematic map.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "design/pipe_levels.h"
#include "hydrology/design_storm.h"
#include "hydrology/sewer_network.h"
#include "input/line_storage.h"
#include "input/system_parameters.h"

namespace stormsewer {

inline constexpr std::string_view SWMM_EXTENSION = ".inp";

// The longest ID made from a label, in bytes; a suffix that makes it unique
// comes on top.
inline constexpr std::size_t SWMM_ID_LIMIT = 64;

// The ID of each line, entry k - 1 for line k, for its conduit, its
// subcatchment and the junction at its upstream end: the label without the
// blanks at its ends, every blank, control character, ";" and '"' (which the
// engine reads as separators, a comment or a quote) and a leading "[" (a
// section) replaced by "_", cut to SWMM_ID_LIMIT bytes; an empty one is
// "line_<k>". An ID met before (the engine compares letters without case)
// gets "_2", "_3", ... until it is new.
std::vector<std::string> swmm_line_ids(const LineStorage& storage);

// The input file, LF line ends. `levels` holds each line laid on the
// ground, entry k - 1 for line k. A junction stands at each line's upstream
// end at the lowest invert that meets there (the line's own, unless a line
// arriving ends lower), so that no offset is negative.
std::string swmm_input(const SystemParameters& parameters, const LineStorage& storage,
                       const SewerNetwork& network, const std::vector<PipeLevels>& levels,
                       const DesignStorm& storm);

}  // namespace stormsewer
