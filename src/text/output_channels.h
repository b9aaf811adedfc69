// The two channels a step of the design writes to: the console and the
// report. The steps that compute and write are handed these alone; the
// keyboard and the answers stay with the dialog that asks.
#pragma once

#include "text/text_channel.h"

namespace stormsewer {

struct OutputChannels {
    TextChannel console;
    TextChannel report;
};

}  // namespace stormsewer
