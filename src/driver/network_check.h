// The part of `check` that looks at the system as a network of lines: the
// warnings of what its kinds describe and, with --levels, the problems of
// the levels file.
#pragma once

#include <string>
#include <vector>

#include "driver/command_line.h"
#include "input/system_check.h"

namespace stormsewer {

// Adds, when every record of the file was read, the warnings of its network
// ("FILE:LINE: warning: message" at the label line of the line named) and
// the problems of the levels file of the request, each an error since the
// levels cannot be laid as written ("LEVELS:LINE: error: message").
// Records read out of step leave no network to judge: the file's own
// problems are told already, and the levels file is not checked against it.
void check_network_and_levels(const CheckRequest& request, SystemCheck& check,
                              std::vector<std::string>& problems,
                              std::vector<std::string>& warnings);

}  // namespace stormsewer
