// The bytes of a file shipped in data/, found from the source folder that
// ctest names in STORMSEWER_SOURCE_DIR (or the one the tests were built from).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace stormsewer::testing {

inline std::filesystem::path source_dir() {
    if (const char* named = std::getenv("STORMSEWER_SOURCE_DIR"); named != nullptr && *named != 0) {
        return named;
    }
    return STORMSEWER_SOURCE_DIR_PATH;
}

inline std::filesystem::path shipped_path(const std::string& name) {
    return source_dir() / "data" / name;
}

// Empty when the file cannot be read; callers check that it exists first.
inline std::string shipped_bytes(const std::string& name) {
    std::ifstream file(shipped_path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace stormsewer::testing
