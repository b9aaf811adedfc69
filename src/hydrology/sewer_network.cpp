#include "hydrology/sewer_network.h"

#include <limits>
#include <new>

namespace stormsewer {

namespace {

// Lines whose inflows share a start in the network.
constexpr std::size_t INFLOW_BUCKET = 16;

}  // namespace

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
    // Placed by the bucket of the line they flow into, in file order; then
    // within each bucket gathered by that line, in file order still (an
    // insertion sort: a bucket holds few lines, nearly in order already).
    const std::size_t buckets = (count + INFLOW_BUCKET - 1) / INFLOW_BUCKET;
    std::vector<LineNumber>& start = network.inflow_bucket_start;
    start.assign(buckets + 1, 0);
    for (const LineNumber down : network.flows_into) {
        if (down != 0) ++start[(down - 1) / INFLOW_BUCKET + 1];
    }
    for (std::size_t b = 1; b <= buckets; ++b) start[b] += start[b - 1];
    network.inflow_lines.resize(start[buckets]);
    std::vector<LineNumber> next(start.begin(), start.end() - 1);
    for (std::size_t k = 1; k <= count; ++k) {
        const LineNumber down = network.flows_into[k - 1];
        if (down != 0) network.inflow_lines[next[(down - 1) / INFLOW_BUCKET]++] = static_cast<LineNumber>(k);
    }
    const std::vector<LineNumber>& into = network.flows_into;
    for (std::size_t b = 0; b < buckets; ++b) {
        const auto first = network.inflow_lines.begin() + start[b];
        const auto last = network.inflow_lines.begin() + start[b + 1];
        for (auto at = first; at != last; ++at) {
            const LineNumber line = *at;
            auto to = at;
            for (; to != first && into[*(to - 1) - 1] > into[line - 1]; --to) *to = *(to - 1);
            *to = line;
        }
    }
    return network;
}

std::span<const LineNumber> SewerNetwork::upstream(std::size_t k) const {
    const std::size_t b = (k - 1) / INFLOW_BUCKET;
    const LineNumber* at = inflow_lines.data() + inflow_bucket_start[b];
    const LineNumber* const end = inflow_lines.data() + inflow_bucket_start[b + 1];
    while (at != end && flows_into[*at - 1] < k) ++at;
    const LineNumber* last = at;
    while (last != end && flows_into[*last - 1] == k) ++last;
    return {at, last};
}

std::vector<LineNumber> outfall_lines(const SewerNetwork& network) {
    std::vector<LineNumber> outfalls;
    for (std::size_t k = 1; k <= network.size(); ++k) {
        if (network.is_outfall(k)) outfalls.push_back(static_cast<LineNumber>(k));
    }
    return outfalls;
}

}  // namespace stormsewer
