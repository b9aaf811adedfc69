// stormsewer join -o OUT [--force] FILE...: one system file holding the lines
// of the given system files in the order given, upstream systems first.
#pragma once

#include <string>
#include <vector>

#include "driver/command_line.h"

namespace stormsewer {

// A system file to join: its name as given, and its bytes.
struct JoinInput {
    std::string name;
    std::string bytes;
};

// The bytes of the joined file `output`, when no input holds an error, every
// input has the parameters of the first and the joined file holds no error:
// the titles, the parameter lines and the heading of the first, N the number
// of all records, then every record as its five lines stand in its file;
// CR LF line ends. Otherwise empty, with the reasons in `refusals` (an
// error as "FILE:LINE: error: message"). The warnings of the joined file,
// as a check of `output` tells them, go to `warnings`: labels found in more
// than one input among them. The records are copied as they stand, each
// input's bytes given up once copied, and the joined text is checked where
// it stands: the inputs and the joined text are never held twice.
std::string joined_system(std::vector<JoinInput> inputs, const std::string& output,
                          std::vector<std::string>& refusals, std::vector<std::string>& warnings);

// Writes OUT whole or not at all; 0 when written, 1 when refused.
int run_join(const JoinRequest& request);

}  // namespace stormsewer
