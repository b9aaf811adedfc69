// stormsewer check [FILE]: the problems of a system file and of the duct
// table of its folder, one "FILE:LINE: message" a line on standard output.
#pragma once

#include <string>
#include <vector>

#include "driver/command_line.h"
#include "text/console.h"

namespace stormsewer {

// What a check finds in a system file (and its levels file): problems, and
// warnings that do not make the file wrong.
struct CheckFindings {
    std::vector<std::string> problems;  // "FILE:LINE: message", FILE as given
    std::vector<std::string> warnings;  // "FILE:LINE: warning: message"
};

// The problems of the system file ("FILE: cannot be read: <reason>" when it
// cannot be), the warnings of its network and, with a levels file, the
// problems of that file.
CheckFindings system_file_findings(const CheckRequest& request);

// Checks the system file, its levels file when given, and the
// circular_duct.dat beside it; 0 when there is no problem (warnings do not
// count), 1 otherwise.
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
