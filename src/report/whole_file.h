// A file the user keeps, written whole or not at all.
#pragma once

#include <string>
#include <string_view>

namespace stormsewer {

// Writes `bytes` to a new temporary file in the folder of `name`, then renames
// it to `name`, replacing an existing file (or link: the link itself is
// replaced, nothing is written through it). On failure the temporary is
// removed, an existing `name` is left as it was, `reason` says what failed and
// the result is false.
bool write_file_whole(const std::string& name, std::string_view bytes, std::string& reason);

}  // namespace stormsewer
