/*
 * Builds the names of temporaries, reads the process number back out of them, and deletes those
 * whose process has ended. The building and the reading share one prefix and suffix, so a change
 * to the pattern has to keep both in step. The removal trusts nothing but the name for the owner,
 * then checks the kind of entry.
 */
#include "text/temporary_files.h"

#include <charconv>
#include <system_error>

#include "text/console.h"

namespace stormsewer {

namespace {

constexpr std::string_view TEMPORARY_PREFIX = "stormsewer-";
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";

// Digits only, at least one: the whole of `text`.
std::optional<std::uint64_t> whole_number(std::string_view text) {
    std::uint64_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is no digit, so "1x" fails on `stop`; "+17" and
    // a number beyond 64 bits fail on `error`.
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

}  // namespace

std::string temporary_name(const std::string& beside, std::uint64_t process, int attempt) {
    std::string name(TEMPORARY_PREFIX);
    name += std::to_string(process) + "-" + std::to_string(attempt);
    name += TEMPORARY_SUFFIX;
    const std::filesystem::path folder = std::filesystem::path(beside).parent_path();
    return folder.empty() ? name : (folder / name).string();
}

std::optional<std::uint64_t> temporary_owner(std::string_view file_name) {
    if (!file_name.starts_with(TEMPORARY_PREFIX) || !file_name.ends_with(TEMPORARY_SUFFIX)) {
        return std::nullopt;
    }
    // The suffix begins with a point and the prefix holds none, so the two cannot overlap and both
    // cuts stay in range.
    file_name.remove_prefix(TEMPORARY_PREFIX.size());
    file_name.remove_suffix(TEMPORARY_SUFFIX.size());
    const std::size_t dash = file_name.find('-');
    // The split is at the first dash: "17-0-1" leaves "0-1" as the attempt, which is no whole
    // number.
    if (dash == std::string_view::npos || !whole_number(file_name.substr(dash + 1))) {
        return std::nullopt;
    }
    return whole_number(file_name.substr(0, dash));
}

void remove_left_temporaries(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // With the error code a folder that cannot be read ends the loop instead of throwing.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path& path = entries->path();
        const std::optional<std::uint64_t> owner = temporary_owner(path.filename().string());
        if (!owner || console::process_running(*owner)) continue;
        // Only a file, never what a link points to.
        std::error_code removal;
        // is_regular_file follows links, so the link itself has to be ruled out first.
        if (entries->is_symlink(removal) || !entries->is_regular_file(removal)) continue;
        std::filesystem::remove(path, removal);
    }
}

}  // namespace stormsewer
