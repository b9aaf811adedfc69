#include "hydrology/sewer_network.h"

#include <limits>
#include <new>

namespace stormsewer {

SewerNetwork sewer_network(const LineStorage& storage) {
    const std::size_t count = storage.size();
    if (count >= std::numeric_limits<LineNumber>::max()) throw std::bad_alloc();
    SewerNetwork network;
    network.flows_into.assign(count, 0);

    // Line k + 1 gathers line k unless it is an EXT line, which gathers only
    // itself. Past an EXT line, the INT lines gather from that EXT line on,
    // so of the lines after it only a MAIN line (or one of any other kind)
    // still gathers line k: the first of them is where k flows.
    std::size_t next_main = 0;  // the first MAIN-like line after k, 0 if none
    std::int16_t next_kind = EXT;
    for (std::size_t k = count; k >= 1; --k) {
        if (k < count) {
            network.flows_into[k - 1] = static_cast<LineNumber>(next_kind == EXT ? next_main : k + 1);
        }
        next_kind = storage.record(k).kind;
        if (next_kind != EXT && next_kind != INT) next_main = k;
    }
    // Counted, each line's count turned into where its inflows start, then
    // placed in file order: each start moves on to its line's end, which is
    // where the next line's inflows start.
    network.inflow_start.assign(count + 1, 0);
    for (const LineNumber down : network.flows_into) {
        if (down != 0) ++network.inflow_start[down];
    }
    LineNumber start = 0;
    for (std::size_t k = 1; k <= count; ++k) {
        const LineNumber inflows = network.inflow_start[k];
        network.inflow_start[k] = start;
        start += inflows;
    }
    network.inflow_lines.resize(start);
    for (std::size_t k = 1; k <= count; ++k) {
        const LineNumber down = network.flows_into[k - 1];
        if (down != 0) network.inflow_lines[network.inflow_start[down]++] = static_cast<LineNumber>(k);
    }
    return network;
}

std::vector<LineNumber> outfall_lines(const SewerNetwork& network) {
    std::vector<LineNumber> outfalls;
    for (std::size_t k = 1; k <= network.size(); ++k) {
        if (network.is_outfall(k)) outfalls.push_back(static_cast<LineNumber>(k));
    }
    return outfalls;
}

}  // namespace stormsewer
