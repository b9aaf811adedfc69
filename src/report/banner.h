// The banner of the program, on the console at the start and at the head of
// the report.
#pragma once

#include "text/text_channel.h"

namespace stormsewer {

// The rule of 75 underscores under the banner's copy and over the summary.
inline constexpr std::string_view RULE_LINE =
    "___________________________________________________________________________";
// A line holding a single blank, as the report and the console write an
// empty line.
inline constexpr std::string_view BLANK_LINE = " ";

// Banner lines 1 to 8, then `closing_blank_lines` lines holding one blank
// (three on the console, two in the report).
void write_banner(TextChannel& channel, int closing_blank_lines);

}  // namespace stormsewer
