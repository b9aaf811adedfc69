#include "driver/network_check.h"

#include <utility>

#include "driver/levels_file.h"
#include "hydrology/network_warnings.h"
#include "hydrology/sewer_network.h"

namespace stormsewer {

namespace {

// "FILE:LINE: message" (or "FILE: message") of the levels file as
// "FILE:LINE: error: message", the form of every error `check` tells.
std::string as_error(const std::string& file, std::string problem) {
    std::size_t at = file.size() + 1;  // after "FILE:"
    while (at < problem.size() && problem[at] >= '0' && problem[at] <= '9') ++at;
    if (at > file.size() + 1 && at < problem.size() && problem[at] == ':') ++at;
    problem.insert(at, " error:");
    return problem;
}

}  // namespace

void check_network_and_levels(const CheckRequest& request, SystemCheck& check,
                              std::vector<std::string>& problems,
                              std::vector<std::string>& warnings) {
    const bool all_read = static_cast<double>(check.records.size()) ==
                          static_cast<double>(check.parameters.line_count);
    if (!all_read) return;
    LineStorage storage;
    std::vector<std::size_t> label_lines;
    label_lines.reserve(check.records.size());
    for (CheckedRecord& checked : check.records) {
        storage.records.add(std::move(checked.record));
        label_lines.push_back(checked.label_line);
    }
    // Given back, not only emptied: the records are not held twice while
    // the network is checked.
    std::vector<CheckedRecord>().swap(check.records);

    const SewerNetwork network = sewer_network(storage);
    for (const NetworkWarning& warning : network_warnings(storage, network)) {
        warnings.push_back(request.system_file + ":" +
                           std::to_string(label_lines[warning.line - 1]) +
                           ": warning: " + warning.message);
    }
    if (request.levels_file) {
        std::vector<GroundLevels> levels;
        const std::string& file = *request.levels_file;
        for (std::string& problem : read_levels_file(file, storage, levels)) {
            problems.push_back(as_error(file, std::move(problem)));
        }
    }
}

}  // namespace stormsewer
