// Files in one piece: a system file the program checks or joins and an
// answers file a run resumes from, read whole; a joined system, written
// whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "text/console.h"

namespace stormsewer {

// Every byte of a regular file, opened without blocking; false when it is not
// one (a folder, a FIFO, a device) or cannot be read, with `reason` saying why.
bool read_whole_file(const std::filesystem::path& path, std::string& bytes, std::string& reason);
bool read_whole_file(const std::filesystem::path& path, std::string& bytes);
// The bytes of a file already open, from where its reading stands to its end.
bool read_whole_file(console::ReadableFile& file, std::string& bytes, std::string& reason);

// `bytes` written whole as the file `name` through a console::WholeFile
// (never through a link, never half written). False, with `reason`, when
// it could not be; `name` is then as it was before.
bool write_whole_file(const std::string& name, std::string_view bytes, std::string& reason);

}  // namespace stormsewer
