// The levels file of --levels, read for a run and for `check`: its problems
// as "FILE:LINE: message", FILE as given.
#pragma once

#include <string>
#include <vector>

#include "input/ground_levels.h"
#include "input/line_storage.h"

namespace stormsewer {

// The ground of every line of the storage from the file; its problems, each
// "FILE:LINE: message" ("FILE: cannot be read: <reason>" when it cannot be),
// with `levels` left empty when there is any.
std::vector<std::string> read_levels_file(const std::string& file, const LineStorage& storage,
                                          std::vector<GroundLevels>& levels);

}  // namespace stormsewer
