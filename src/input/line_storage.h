// The per-line storage of a run: each line's record from the input file and
// its result, entry k (counted from 1) belonging to line k.
#pragma once

#include <cstddef>
#include <deque>

#include "input/record_store.h"

namespace stormsewer {

// What the summary shows of a line, kept for every line of the system.
struct LineResult {
    float total_surface_ha = 0;  // S tot., by the catchment step
    float diameter_m = 0;        // the six below: when the line is accepted
    float fill_ratio = 0;
    float speed_ms = 0;
    float flow_ls = 0;
    float slope = 0;
    float shear_stress = 0;
};

// One step of a running sum over lines, held in single precision: the term
// is added at double precision and the sum rounded back to single.
inline float add_to_sum(float sum, double term) {
    return static_cast<float>(static_cast<double>(sum) + term);
}

// Grows with the records actually read, so a huge N costs nothing up front;
// the results in blocks, not by doubling, so a large system takes no more
// than it holds.
struct LineStorage {
    RecordStore records;
    std::deque<LineResult> results;

    std::size_t size() const { return records.size(); }
    // The record as read; a copy, not a place in the storage.
    LineRecord record(std::size_t k) const { return records.record(k); }
    LineResult& result(std::size_t k) { return results[k - 1]; }
    const LineResult& result(std::size_t k) const { return results[k - 1]; }
};

}  // namespace stormsewer
