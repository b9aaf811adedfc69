// The copy of input_system.dat kept for reassembling the system into a
// larger one: the bytes as the run read them, under the name of the
// system's first and last lines.
#pragma once

#include <string>

#include "text/console.h"

namespace stormsewer {

// Commits `copy` as `copy_file_name`. Returns false when the copy could not
// be made; a message on standard error then names both files and the reason.
bool commit_copy(console::WholeFile& copy, const std::string& copy_file_name);

}  // namespace stormsewer
