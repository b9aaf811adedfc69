// The run from start to exit: banner, data, lines, report head, menu, every
// line in file order, the final summary.
#pragma once

#include "driver/answer_source.h"
#include "driver/run_state.h"

namespace stormsewer {

// The menu's answer, the design mode: 1, 2 or 3. Another answer is refused
// (asked again at a terminal, the run stopped otherwise).
DesignMode ask_design_mode(AnswerSource& answers);

// Runs the whole program on the given channels; returns the exit status:
// 0 after a complete design, 1 when the run had to stop or the copy failed.
int run_program(RunState& run);

}  // namespace stormsewer
