/*
 * Turns a levels file into ground levels for the lines of a storage, and gathers an unreadable
 * file or each parse problem into one list of message strings.
 */
#include "driver/levels_file.h"

#include "text/whole_file.h"

namespace stormsewer {

std::vector<std::string> read_levels_file(const std::string& file, const LineStorage& storage,
                                          std::vector<GroundLevels>& levels) {
    // Cleared before the read, so the early return leaves none of the caller's earlier levels.
    levels.clear();
    std::string bytes;
    std::string reason;
    if (!read_whole_file(file, bytes, reason)) return {file + ": cannot be read: " + reason};
    GroundLevelsRead read = read_ground_levels(bytes, storage);
    std::vector<std::string> problems;
    for (const CheckProblem& problem : read.problems) {
        problems.push_back(file + ":" + std::to_string(problem.line) + ": " + problem.message);
    }
    levels = std::move(read.levels);
    return problems;
}

}  // namespace stormsewer
