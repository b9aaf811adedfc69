// stormsewer check [FILE]: the problems of a system file and of the duct
// table of its folder, one "FILE:LINE: message" a line on standard output.
#pragma once

#include <string>
#include <vector>

#include "driver/command_line.h"
#include "text/console.h"

namespace stormsewer {

// Each problem of the system file as "FILE:LINE: message", FILE as given;
// "FILE: cannot be read: <reason>" when it cannot be.
std::vector<std::string> system_file_problems(const std::string& system_file);

// Checks the system file and the circular_duct.dat beside it; 0 when there
// is no problem, 1 otherwise.
int run_check(const CheckRequest& request);

// The problems of the system file a run has opened and is about to read, as
// the warnings the run tells ("stormsewer: warning: FILE:LINE: message", FILE
// the name shown). The file is read from its first byte and left there
// again, so that the run designs the very bytes checked; nothing is found
// when it cannot be read (the run tells that itself). False, with `reason`,
// when the file cannot be taken back to its first byte.
bool system_file_warnings(console::ReadableFile& file, const std::string& shown_name,
                          std::vector<std::string>& warnings, std::string& reason);
// Those warnings on standard error, before the run reads on.
bool tell_system_file_warnings(console::ReadableFile& file, const std::string& shown_name,
                               std::string& reason);

}  // namespace stormsewer
