// The result of an accepted line: the figures its mode did not fix, the
// block of the report that begins "For line from ", and the stored entry.
#pragma once

#include "design/line_design.h"
#include "text/text_channel.h"

namespace stormsewer {

// The row of D, y/D, v, Q, i and TAU in the block of an accepted line.
inline constexpr const char* LINE_BLOCK_MASK = "###.### ####.## ###.### ####.## ##.###### #####.#";

// Completes v (modes 2 and 3) and TAU (mode 3) and gives the six values of
// the line's entry, with Q the flow of the last iteration head.
void complete_line_result(DesignMode mode, const LineContext& line, float q, LineDesign& design,
                          LineResult& result);

void write_line_block(TextChannel& report, const LineRecord& record, const LineResult& result);

}  // namespace stormsewer
