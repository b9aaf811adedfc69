// The result of an accepted line: the figures its mode did not fix, the
// block of the report that begins "For line from ", and the stored entry.
#pragma once

#include "design/line_design.h"
#include "input/duct_table.h"
#include "input/line_storage.h"
#include "input/system_parameters.h"
#include "text/text_channel.h"

namespace stormsewer {

// Completes v (modes 2 and 3) and TAU (mode 3), writes the block and stores
// the six values. Only for design modes 1, 2 and 3.
void complete_line_result(TextChannel& report, DesignBranch branch, const DuctTable& table,
                          const SystemParameters& parameters, const LineRecord& record,
                          float q, LineDesign& design, LineResult& result);

void write_line_block(TextChannel& report, const LineRecord& record, const LineResult& result);

}  // namespace stormsewer
