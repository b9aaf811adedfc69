// The banner of the program, on the console at the start and at the head of
// the report.
#pragma once

#include "text/text_channel.h"

namespace stormsewer {

// Banner lines 1 to 8, then `closing_blank_lines` lines holding one blank
// (three on the console, two in the report).
void write_banner(TextChannel& channel, int closing_blank_lines);

}  // namespace stormsewer
