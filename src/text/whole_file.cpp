// Whole-file reading and the write through a temporary in the same folder,
// so that the rename at the end is atomic and a failed write leaves no half
// file under the user's name.
#include "text/whole_file.h"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace stormsewer {

namespace {

// A name in the same folder that no file holds yet.
std::filesystem::path temporary_beside(const std::filesystem::path& path) {
    std::random_device random;
    const std::filesystem::path folder = path.parent_path();
    for (int attempt = 0;; ++attempt) {
        std::string name = ".";
        name += path.filename().string();
        name += ".tmp";
        name += std::to_string(random() % 1000000u);
        const std::filesystem::path candidate = folder.empty() ? std::filesystem::path(name)
                                                               : folder / name;
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error)) ||
            attempt > 100) {
            return candidate;
        }
    }
}

}  // namespace

bool read_whole_file(const std::filesystem::path& path, std::string& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool write_whole_file(const std::filesystem::path& path, std::string_view bytes,
                      std::string& error) {
    const std::filesystem::path temporary = temporary_beside(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.is_open()) {
            error = "cannot create a file in its folder";
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            error = "cannot write it";
            return false;
        }
    }
    std::error_code rename_error;
    std::filesystem::rename(temporary, path, rename_error);
    if (rename_error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        error = "cannot put it in place: " + rename_error.message();
        return false;
    }
    return true;
}

}  // namespace stormsewer
