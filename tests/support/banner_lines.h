// The eight lines of the banner as the program must write them, before its
// closing lines that hold one blank.
#pragma once

#include <string>
#include <vector>

#include "program_version.h"

namespace stormsewer::testing_support {

inline const std::vector<std::string> BANNER_LINES = {
    std::string(75, '*'),
    "*               PROGRAMMING TO DESIGN A STORM SEWER SYSTEM                *",
    "*                     USING LINEAR RESERVOIR MODEL                        *",
    std::string(75, '*'),
    std::string(60, ' ') + "(Version " + std::string(PROGRAM_VERSION) + ")",
    " ",
    "  Storm sewer design by the linear reservoir model, free software",
    "  ~~~~~~~~~~~~~~~~~~~~ documentation: README.md ~~~~~~~~~~~~~~~~~~~~",
};

}  // namespace stormsewer::testing_support
