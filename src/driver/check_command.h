// stormsewer check [FILE]: the errors and warnings of a system file and of
// the duct table of its folder, one "FILE:LINE: error: message" or
// "FILE:LINE: warning: message" a line on standard output.
#pragma once

#include <string>
#include <vector>

#include "driver/command_line.h"
#include "input/system_check.h"
#include "text/console.h"

namespace stormsewer {

// What a check finds in a system file (and its levels file), each
// "FILE:LINE: error: message" or "FILE:LINE: warning: message", FILE as
// given: an error where a run does not read the file as it is written, a
// warning where it does but the file likely holds a slip.
struct CheckFindings {
    std::vector<std::string> told;  // the file's own in the order of its lines, then the rest
    bool error = false;             // an error among them
};

// The errors and warnings of the system file ("FILE: error: cannot be read:
// <reason>" when it cannot be), the warnings of its network and, with a
// levels file, the errors of that file.
CheckFindings system_file_findings(const CheckRequest& request);
// The same from a check (KeptRecords::all) of the system file of the request
// already made (of a file about to be written, say).
CheckFindings system_check_findings(const CheckRequest& request, SystemCheck check);

// Checks the system file, its levels file when given, and the
// circular_duct.dat beside it; 1 when there is an error, 0 when there are
// warnings only or nothing.
int run_check(const CheckRequest& request);

// The problems of the system file a run has opened and is about to read, as
// the run tells them, FILE the name shown: "stormsewer: error: FILE:LINE:
// message" where the run does not read the file as written, "stormsewer:
// warning: FILE:LINE: message" where it does. The run goes on either way. The file is read from its first byte and left there
// again, so that the run designs the very bytes checked; nothing is found
// when it cannot be read (the run tells that itself). False, with `reason`,
// when the file cannot be taken back to its first byte.
bool system_file_warnings(console::ReadableFile& file, const std::string& shown_name,
                          std::vector<std::string>& warnings, std::string& reason);
// Those warnings on standard error, before the run reads on.
bool tell_system_file_warnings(console::ReadableFile& file, const std::string& shown_name,
                               std::string& reason);

}  // namespace stormsewer
