// The characters of a label that a file name does not take as they are.
#include "input/file_name_label.h"

namespace stormsewer {

namespace {

// Characters that may not change where a file is written, nor stand in a
// file name on any system the program runs on.
constexpr std::string_view UNSAFE_IN_FILE_NAME = "/\\:*?\"<>|";

}  // namespace

bool is_replaced_in_file_name(char character) {
    const auto code = static_cast<unsigned char>(character);
    return code < 32 || code == 127 ||
           UNSAFE_IN_FILE_NAME.find(character) != std::string_view::npos;
}

std::string file_name_label(std::string_view label) {
    std::string safe(label);
    for (char& character : safe) {
        if (is_replaced_in_file_name(character)) character = FILE_NAME_REPLACEMENT;
    }
    return safe;
}

}  // namespace stormsewer
