#include "hydrology/sewer_network.h"

#include <algorithm>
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
    // The lines that flow somewhere, sorted in place by where they flow:
    // nearly in order already, as most lines flow into the next one.
    std::size_t inflows = 0;
    for (const LineNumber down : network.flows_into) inflows += down != 0;
    network.inflow_lines.reserve(inflows);
    for (std::size_t k = 1; k <= count; ++k) {
        if (network.flows_into[k - 1] != 0) network.inflow_lines.push_back(static_cast<LineNumber>(k));
    }
    const std::vector<LineNumber>& into = network.flows_into;
    std::sort(network.inflow_lines.begin(), network.inflow_lines.end(),
              [&into](LineNumber a, LineNumber b) {
                  return into[a - 1] != into[b - 1] ? into[a - 1] < into[b - 1] : a < b;
              });
    return network;
}

std::span<const LineNumber> SewerNetwork::upstream(std::size_t k) const {
    const auto first = std::partition_point(
        inflow_lines.begin(), inflow_lines.end(),
        [this, k](LineNumber line) { return flows_into[line - 1] < k; });
    const auto last = std::partition_point(
        first, inflow_lines.end(), [this, k](LineNumber line) { return flows_into[line - 1] == k; });
    return {first, last};
}

std::vector<LineNumber> outfall_lines(const SewerNetwork& network) {
    std::vector<LineNumber> outfalls;
    for (std::size_t k = 1; k <= network.size(); ++k) {
        if (network.is_outfall(k)) outfalls.push_back(static_cast<LineNumber>(k));
    }
    return outfalls;
}

}  // namespace stormsewer
