// Files read and written in one piece: a file the program checks or joins is
// read whole into memory; a file the user keeps is written whole or not at
// all.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace stormsewer {

// Every byte of a regular file; false when it is not one or cannot be read.
bool read_whole_file(const std::filesystem::path& path, std::string& bytes);

// Writes the bytes to a temporary file in the folder of `path` and renames it
// to `path`, replacing a file of that name (a link is replaced, not
// followed). On failure the temporary is removed, `path` is as it was, and
// `error` says what went wrong.
bool write_whole_file(const std::filesystem::path& path, std::string_view bytes,
                      std::string& error);

}  // namespace stormsewer
