// Labels in file names: the report and the copy are named after the first
// and the last label, with the characters that could change where a file
// goes, or that a file name may not hold, replaced.
#pragma once

#include <string>
#include <string_view>

namespace stormsewer {

inline constexpr char FILE_NAME_REPLACEMENT = '_';

// Control characters (0-31, 127) and / \ : * ? " < > |.
bool is_replaced_in_file_name(char character);

// A label made safe for a file name: every character above becomes "_".
std::string file_name_label(std::string_view label);

}  // namespace stormsewer
