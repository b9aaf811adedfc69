// stormsewer check [FILE]: the problems of a system file and of the duct
// table of its folder, one "FILE:LINE: message" a line on standard output.
#pragma once

#include <string>
#include <vector>

#include "driver/command_line.h"

namespace stormsewer {

// Each problem of the system file as "FILE:LINE: message", FILE as given;
// "FILE: cannot be read" when it cannot be.
std::vector<std::string> system_file_problems(const std::string& system_file);

// Checks the system file and the circular_duct.dat beside it; 0 when there
// is no problem, 1 otherwise.
int run_check(const CheckRequest& request);

// The problems of a system file a run is about to read, as warnings on
// standard error; nothing when it cannot be read (the run tells that itself).
void warn_of_system_file_problems(const std::string& path, const std::string& shown_name);

}  // namespace stormsewer
