#include "text/whole_file.h"

#include "text/console.h"

namespace stormsewer {

bool read_whole_file(const std::filesystem::path& path, std::string& bytes, std::string& reason) {
    const auto file = console::open_regular_file(path.string(), reason);
    if (!file) return false;
    return read_whole_file(*file, bytes, reason);
}

bool read_whole_file(console::ReadableFile& file, std::string& bytes, std::string& reason) {
    bytes.clear();
    char block[65536];
    while (true) {
        reason.clear();
        const std::size_t got = console::read_file(file, block, sizeof block, reason);
        if (got == 0) return reason.empty();
        bytes.append(block, got);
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
