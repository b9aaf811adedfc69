// Reading and writing the bytes of a file, and finding the files shipped
// with the program, for every test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace stormsewer::testing_support {

// Empty when the file cannot be read; callers that need it check that it
// exists first.
inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void write_file_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The source folder that ctest names in STORMSEWER_SOURCE_DIR, or the one
// the tests were built from.
inline std::filesystem::path source_dir() {
    if (const char* named = std::getenv("STORMSEWER_SOURCE_DIR"); named != nullptr && *named != 0) {
        return named;
    }
    return STORMSEWER_SOURCE_DIR_PATH;
}

inline std::filesystem::path shipped_path(const std::string& name) {
    return source_dir() / "data" / name;
}

inline std::string shipped_bytes(const std::string& name) { return file_bytes(shipped_path(name)); }

}  // namespace stormsewer::testing_support
