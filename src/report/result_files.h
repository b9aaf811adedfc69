// The files a completed design may add beside its report: the results as a
// CSV table and the profile drawing, both named like the report.
#pragma once

#include <vector>

#include "design/pipe_levels.h"
#include "hydrology/sewer_network.h"
#include "input/line_storage.h"
#include "input/system_parameters.h"
#include "text/text_channel.h"

namespace stormsewer {

struct ResultFilesWanted {
    bool csv = false;   // line_from_<first>_to_<last>.csv
    bool plot = false;  // line_from_<first>_to_<last>.svg
};

// Writes each wanted file whole, from the design, the network of its lines
// and, with --levels, the pipes laid on the ground (null without). A file
// that cannot be written is named on standard error, after the console has
// been flushed, as "stormsewer: cannot write <name>: <reason>"; the other is
// still written. False when any failed.
bool write_result_files(const ResultFilesWanted& wanted, TextChannel& console,
                        const SystemParameters& parameters, const LineStorage& storage,
                        const SewerNetwork& network, const std::vector<PipeLevels>* levels);

}  // namespace stormsewer
