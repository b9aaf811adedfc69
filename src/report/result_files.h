// The files a completed design may add beside its report: the results as a
// CSV table and the profile drawing, both named like the report.
#pragma once

#include "input/line_storage.h"
#include "input/system_parameters.h"
#include "text/text_channel.h"

namespace stormsewer {

struct ResultFilesWanted {
    bool csv = false;   // line_from_<first>_to_<last>.csv
    bool plot = false;  // line_from_<first>_to_<last>.svg
};

// Writes each wanted file whole. A file that cannot be written is named on
// standard error, after the console has been flushed, as "stormsewer: cannot
// write <name>: <reason>"; the other is still written. False when any failed.
bool write_result_files(const ResultFilesWanted& wanted, TextChannel& console,
                        const SystemParameters& parameters, const LineStorage& storage);

}  // namespace stormsewer
