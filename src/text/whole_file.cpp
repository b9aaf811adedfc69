#include "text/whole_file.h"

#include <cstdint>

#include "text/console.h"

namespace stormsewer {

bool read_whole_file(const std::filesystem::path& path, std::string& bytes, std::string& reason) {
    const auto file = console::open_regular_file(path.string(), reason);
    if (!file) return false;
    return read_whole_file(*file, bytes, reason);
}

bool read_whole_file(console::ReadableFile& file, std::string& bytes, std::string& reason) {
    bytes.clear();
    // No byte past the size at opening is read: room for them all is made at
    // once (up to a bound), and each block is read straight into it, with no
    // copy and no growing through ever larger buffers.
    constexpr std::size_t BLOCK = 65536;
    constexpr std::uint64_t MOST_RESERVED = std::uint64_t{256} * 1024 * 1024;
    const std::uint64_t size = console::size_at_opening(file);
    bytes.reserve(static_cast<std::size_t>(size < MOST_RESERVED ? size : MOST_RESERVED) + BLOCK);
    while (true) {
        reason.clear();
        const std::size_t used = bytes.size();
        bytes.resize(used + BLOCK);
        const std::size_t got = console::read_file(file, bytes.data() + used, BLOCK, reason);
        bytes.resize(used + got);
        if (got == 0) return reason.empty();
    }
}

bool read_whole_file(const std::filesystem::path& path, std::string& bytes) {
    std::string reason;
    return read_whole_file(path, bytes, reason);
}

bool write_whole_file(const std::string& name, std::string_view bytes, std::string& reason) {
    console::WholeFile file;
    if (!file.begin(name, reason)) return false;
    file.write(bytes);
    return file.commit(name, reason);
}

}  // namespace stormsewer
