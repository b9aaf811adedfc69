// Files read in one piece: a system file the program checks or joins, and an
// answers file a run resumes from. (A file the user keeps is written whole
// by console::write_whole_file.)
#pragma once

#include <filesystem>
#include <string>

namespace stormsewer {

// Every byte of a regular file, opened without blocking; false when it is not
// one (a folder, a FIFO, a device) or cannot be read, with `reason` saying why.
bool read_whole_file(const std::filesystem::path& path, std::string& bytes,
                     std::string& reason);
bool read_whole_file(const std::filesystem::path& path, std::string& bytes);

}  // namespace stormsewer
