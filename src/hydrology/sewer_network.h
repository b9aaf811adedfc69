// The network that the kinds of the lines describe: which line each line
// flows into. A line flows into the first later line whose gathered lines
// include it (an EXT line gathers itself, an INT line the lines from the most
// recent EXT line up to itself, or from line 1 before any EXT line, a MAIN
// line, and a line of any other kind, every line up to itself). A line that
// no later line gathers ends at an outfall.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "input/line_storage.h"

namespace stormsewer {

// A line's number, from 1, in the network's arrays: 32 bits, so that the
// network of a large system takes 12 bytes a line.
using LineNumber = std::uint32_t;

struct SewerNetwork {
    // Entry k - 1 belongs to line k: the line it flows into, counted from 1,
    // or 0 where it ends at an outfall.
    std::vector<LineNumber> flows_into;
    // Every line that flows into another, in the order of the line it flows
    // into, then in file order: the lines flowing into each line stand
    // together. The lines flowing into lines 16 b + 1 to 16 b + 16 stand
    // from inflow_bucket_start[b] up to inflow_bucket_start[b + 1]; a line's
    // own are found among those (4 bytes a line fewer than a start for
    // every line).
    std::vector<LineNumber> inflow_lines;
    std::vector<LineNumber> inflow_bucket_start;

    std::size_t size() const { return flows_into.size(); }
    std::size_t downstream(std::size_t k) const { return flows_into[k - 1]; }
    // The lines that flow into line k, in file order; none at a head.
    std::span<const LineNumber> upstream(std::size_t k) const;
    bool is_head(std::size_t k) const { return upstream(k).empty(); }
    bool is_outfall(std::size_t k) const { return flows_into[k - 1] == 0; }
};

// The network of the lines of the storage, in one pass from the last line up.
// A system of more lines than a LineNumber counts throws std::bad_alloc: it
// could not be held in memory anyway.
SewerNetwork sewer_network(const LineStorage& storage);

// The lines that end at an outfall, in file order.
std::vector<LineNumber> outfall_lines(const SewerNetwork& network);

}  // namespace stormsewer
