// The line records of a system, kept packed: in memory, or, for a large
// system in a run, in a temporary file of its folder, so that the run holds
// in memory only the results and a note of where each block of records begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "text/console.h"

namespace stormsewer {

enum LineKind : std::int16_t { EXT = 0, INT = 1, MAIN = 2 };

struct LineRecord {
    std::string label;
    float surface_ha = 0;
    float length_m = 0;
    float phi = 0;
    std::int16_t kind = EXT;  // any value is stored as read; not 0 or 1 counts as MAIN
};

// A record of the file that cannot be read back (a read error of the
// temporary file): the run stops with the reason.
struct RecordsUnreadable {
    std::string reason;
};

// Records are added in file order and read back by their number, counted
// from 1. They are read back a block at a time and the block last read is at
// hand, so that records asked for in order, forward or backward, are each
// read once.
class RecordStore {
public:
    RecordStore() = default;
    // A store in memory holding these records.
    RecordStore(std::initializer_list<LineRecord> records) {
        for (const LineRecord& record : records) add(record);
    }
    // A copy is a store in memory holding the same records.
    RecordStore(const RecordStore& other);
    RecordStore& operator=(const RecordStore& other);
    RecordStore(RecordStore&&) = default;
    RecordStore& operator=(RecordStore&&) = default;
    ~RecordStore() = default;

    // Once the packed records pass a few megabytes (a system of some
    // hundred thousand lines), they go on to a new temporary file in the
    // folder of `beside`, removed when the store goes. A file that cannot be
    // made leaves them in memory. Asked before the first record is added.
    void spill_beside(const std::string& beside);
    void add(const LineRecord& record);
    // After the last record: those of a file become readable. False, with
    // `reason`, when they could not all be written to it.
    bool finish_adding(std::string& reason);

    std::size_t size() const { return count_; }
    // Throws RecordsUnreadable when the file fails.
    LineRecord record(std::size_t k) const;
    // Every record and the file go; the store is empty and in memory.
    void clear();

private:
    void read_block(std::size_t block) const;

    std::size_t count_ = 0;
    std::vector<std::uint64_t> block_starts_;  // block b (of 64 records) begins here in the packed bytes
    std::string packed_;                       // in memory: all; in a file: those not yet written
    std::uint64_t written_ = 0;                // packed bytes written to the file
    std::string spill_beside_;                 // empty: the records stay in memory
    std::unique_ptr<console::WholeFile> file_;
    std::shared_ptr<console::ReadableFile> reader_;
    mutable std::size_t block_at_hand_ = 0;  // 0: none; otherwise the block's number plus 1
    mutable std::vector<LineRecord> at_hand_;
    mutable std::string block_bytes_;
};

}  // namespace stormsewer
