#include "hydrology/sewer_network.h"

namespace stormsewer {

SewerNetwork sewer_network(const LineStorage& storage) {
    const std::size_t count = storage.size();
    SewerNetwork network;
    network.flows_into.assign(count, 0);

    // Line k + 1 gathers line k unless it is an EXT line, which gathers only
    // itself. Past an EXT line, the INT lines gather from that EXT line on,
    // so of the lines after it only a MAIN line (or one of any other kind)
    // still gathers line k: the first of them is where k flows.
    std::size_t next_main = 0;  // the first MAIN-like line after k, 0 if none
    for (std::size_t k = count; k >= 1; --k) {
        if (k < count) {
            const std::int16_t next_kind = storage.record(k + 1).kind;
            network.flows_into[k - 1] = next_kind == EXT ? next_main : k + 1;
        }
        const std::int16_t kind = storage.record(k).kind;
        if (kind != EXT && kind != INT) next_main = k;
    }
    // Counted first, then placed: the lines flowing into each line stand
    // together, in file order.
    network.inflow_start.assign(count + 1, 0);
    for (const std::size_t down : network.flows_into) {
        if (down != 0) ++network.inflow_start[down];
    }
    for (std::size_t k = 1; k <= count; ++k) {
        network.inflow_start[k] += network.inflow_start[k - 1];
    }
    network.inflow_lines.resize(network.inflow_start[count]);
    std::vector<std::size_t> placed(network.inflow_start.begin(), network.inflow_start.end() - 1);
    for (std::size_t k = 1; k <= count; ++k) {
        const std::size_t down = network.flows_into[k - 1];
        if (down != 0) network.inflow_lines[placed[down - 1]++] = k;
    }
    return network;
}

std::vector<std::size_t> outfall_lines(const SewerNetwork& network) {
    std::vector<std::size_t> outfalls;
    for (std::size_t k = 1; k <= network.size(); ++k) {
        if (network.is_outfall(k)) outfalls.push_back(k);
    }
    return outfalls;
}

}  // namespace stormsewer
