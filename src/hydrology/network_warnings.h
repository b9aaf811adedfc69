// What the kinds of a system file say of its network that an engineer may not
// have meant: more than one outfall, and lines whose S tot. is not their own
// surface plus the S tot. of the lines flowing into them (the kinds then do
// not describe a tree: EXT INT EXT INT MAIN INT is one such file).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "hydrology/sewer_network.h"
#include "input/line_storage.h"

namespace stormsewer {

struct NetworkWarning {
    std::size_t line = 0;  // k of the line it is told at
    std::string message;   // naming the lines by their labels
};

// In the order of the lines: the outfalls, told at the first of them when
// there are two or more, and each line whose S tot. does not add up.
std::vector<NetworkWarning> network_warnings(const LineStorage& storage,
                                             const SewerNetwork& network);

}  // namespace stormsewer
