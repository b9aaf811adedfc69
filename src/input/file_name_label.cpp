// The characters of a label that a file name does not take as they are.
#include "input/file_name_label.h"

#include <array>
#include <cstddef>

namespace stormsewer {

namespace {

// Characters that may not change where a file is written, nor stand in a
// file name on any system the program runs on.
constexpr std::string_view UNSAFE_IN_FILE_NAME = "/\\:*?\"<>|";

// Every byte, replaced or not: the control characters, DEL and the unsafe ones.
constexpr std::array<bool, 256> REPLACED = [] {
    std::array<bool, 256> replaced{};
    for (std::size_t code = 0; code < replaced.size(); ++code) {
        replaced[code] = code < 32 || code == 127;
    }
    for (const char character : UNSAFE_IN_FILE_NAME) {
        replaced[static_cast<unsigned char>(character)] = true;
    }
    return replaced;
}();

}  // namespace

bool is_replaced_in_file_name(char character) {
    return REPLACED[static_cast<unsigned char>(character)];
}

std::string file_name_label(std::string_view label) {
    std::string safe(label);
    for (char& character : safe) {
        if (is_replaced_in_file_name(character)) character = FILE_NAME_REPLACEMENT;
    }
    return safe;
}

}  // namespace stormsewer
