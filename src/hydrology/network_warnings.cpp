#include "hydrology/network_warnings.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "text/shortest_decimal.h"

namespace stormsewer {

namespace {

// Lists of lines longer than this name their first ones and count the rest.
constexpr std::size_t LINES_NAMED = 10;

std::string labels_of(const LineStorage& storage, std::span<const LineNumber> lines) {
    std::string text;
    const std::size_t named = lines.size() > LINES_NAMED ? LINES_NAMED - 1 : lines.size();
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
        text += storage.record(lines[i]).label;
    }
    if (named < lines.size()) text += " and " + std::to_string(lines.size() - named) + " more";
    return text;
}

std::string hectares(double surface_ha) {
    return shortest_decimal(static_cast<float>(surface_ha)) + " ha";
}

}  // namespace

std::vector<NetworkWarning> network_warnings(const LineStorage& storage,
                                             const SewerNetwork& network) {
    std::vector<NetworkWarning> warnings;
    const std::vector<LineNumber> outfalls = outfall_lines(network);
    if (outfalls.size() > 1) {
        warnings.push_back({outfalls.front(), "the lines end at " +
                                                  std::to_string(outfalls.size()) +
                                                  " outfalls, not one: no later line gathers " +
                                                  labels_of(storage, outfalls)});
    }

    // S tot. of every line by the gathering of its kind, summed in double
    // precision from a running sum over the file: two sums of the same lines
    // then agree to far below any surface, and a line missing from one, or
    // counted twice, shows.
    const std::size_t count = storage.size();
    std::vector<double> running(count + 1, 0.0);  // entry k: S(1) + ... + S(k)
    for (std::size_t k = 1; k <= count; ++k) {
        running[k] = running[k - 1] + static_cast<double>(storage.record(k).surface_ha);
    }
    const double tolerance = 1e-9 * std::abs(running[count]);
    std::vector<double> total(count + 1, 0.0);
    std::size_t branch_start = 0;
    for (std::size_t k = 1; k <= count; ++k) {
        const std::int16_t kind = storage.record(k).kind;
        if (kind == EXT) branch_start = k;
        // An INT line before any EXT line gathers from line 1, as a MAIN line does.
        const std::size_t first = kind == EXT                       ? k
                                  : kind == INT && branch_start > 0 ? branch_start
                                                                    : 1;
        total[k] = running[k] - running[first - 1];
    }
    for (std::size_t k = 1; k <= count; ++k) {
        double brought = 0;
        for (const std::size_t j : network.upstream(k)) brought += total[j];
        const double own = storage.record(k).surface_ha;
        if (std::abs(total[k] - (own + brought)) <= tolerance) continue;
        const std::span<const LineNumber> upstream = network.upstream(k);
        std::string message = "S tot. of " + storage.record(k).label + " (" + hectares(total[k]) +
                              ") is not its own surface (" + hectares(own) + ")";
        if (upstream.empty()) {
            message += ": no line flows into it";
        } else {
            message += " plus the S tot. of " + labels_of(storage, upstream) + ", " +
                       (upstream.size() == 1 ? "which flows" : "which flow") + " into it (" +
                       hectares(brought) + ")";
        }
        warnings.push_back({k, message + ": the kinds do not describe a tree"});
    }
    std::stable_sort(
        warnings.begin(), warnings.end(),
        [](const NetworkWarning& a, const NetworkWarning& b) { return a.line < b.line; });
    return warnings;
}

}  // namespace stormsewer
