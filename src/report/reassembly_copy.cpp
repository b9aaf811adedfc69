/*
 * Commits the copy under its given name; on failure it puts the reason from commit into a message
 * and returns false.
 */
#include "report/reassembly_copy.h"

#include "input/system_parameters.h"

namespace stormsewer {

bool commit_copy(console::WholeFile& copy, const std::string& copy_file_name) {
    std::string reason;
    if (copy.commit(copy_file_name, reason)) return true;
    console::write_stderr_line(std::string("stormsewer: cannot copy ") + SYSTEM_FILE_NAME + " to " +
                               copy_file_name + ": " + reason);
    return false;
}

}  // namespace stormsewer
