// The files a completed design may add beside its report: the results as a
// CSV table, the profile drawing and the SWMM 5 input file, all named like
// the report.
#pragma once

#include <vector>

#include "design/pipe_levels.h"
#include "hydrology/design_storm.h"
#include "hydrology/sewer_network.h"
#include "input/line_storage.h"
#include "input/system_parameters.h"
#include "text/text_channel.h"

namespace stormsewer {

struct ResultFilesWanted {
    bool csv = false;   // line_from_<first>_to_<last>.csv
    bool plot = false;  // line_from_<first>_to_<last>.svg
    bool swmm = false;  // line_from_<first>_to_<last>.inp, its storm and, without
    DesignStorm storm;  // levels, the cover of the ground laid over the pipes
    double least_cover_m = DEFAULT_LEAST_COVER_M;
};

// Writes each wanted file whole, from the design, the network of its lines
// and, with --levels, the pipes laid on the ground (null without). A file
// that cannot be written is named on standard error, after the console has
// been flushed, as "stormsewer: cannot write <name>: <reason>"; the others
// are still written. False when any failed.
bool write_result_files(const ResultFilesWanted& wanted, TextChannel& console,
                        const SystemParameters& parameters, const LineStorage& storage,
                        const SewerNetwork& network, const std::vector<PipeLevels>* levels);

}  // namespace stormsewer
