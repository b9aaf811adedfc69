// The temporary files of the program: the file a whole file is written to
// before it takes its name, in the same folder. Their names are short and of
// one pattern, "stormsewer-<process>-<n>.tmp", so that they never make a name
// that fits too long, and so that a temporary left by a run that was killed
// (a SIGKILL, a power cut) is told from every other file of the folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace stormsewer {

// The name of the temporary number `attempt` of the process, in the folder of
// the file `beside` (a file name of that folder, with or without a folder).
std::string temporary_name(const std::string& beside, std::uint64_t process, int attempt);

// The process whose temporary a file name (without its folder) is, when it
// is a temporary of the program.
std::optional<std::uint64_t> temporary_owner(std::string_view file_name);

// Removes the temporaries of the folder left by processes that no longer
// run. Only for a run that holds the folder's lock, which proves no other run
// writes them; the process of each is asked too, as a join may write its
// output into the folder meanwhile. Nothing is told of a temporary that
// cannot be removed.
void remove_left_temporaries(const std::filesystem::path& folder);

}  // namespace stormsewer
