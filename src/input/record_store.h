// The line records of a system: held in memory, or, for a large system in a
// run, packed in a temporary file of its folder, so that the run holds in
// memory only the results and a note of where each block of records begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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
// from 1. A store holds its records as they are until they take a few
// megabytes; from then on, in a run, they are packed into a temporary file,
// read back a block at a time, and the block last read is at hand, so that
// records asked for in order, forward or backward, are each read once.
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

    // Once the records held pass a few megabytes (a system of some tens of
    // thousands of lines), they go on to a new temporary file in the folder
    // of `beside`, removed when the store goes. A file that cannot be made
    // leaves them in memory. Asked before the first record is added.
    void spill_beside(const std::string& beside);
    void add(LineRecord record);
    // After the last record: those of a file become readable. False, with
    // `reason`, when they could not all be written to it.
    bool finish_adding(std::string& reason);

    std::size_t size() const { return count_; }
    // Throws RecordsUnreadable when the file fails.
    LineRecord record(std::size_t k) const { return file_ ? record_in_file(k) : held_[k - 1]; }
    // Every record and the file go; the store is empty and in memory.
    void clear();

private:
    LineRecord record_in_file(std::size_t k) const;
    void move_to_file();
    void pack(const LineRecord& record);
    void read_block(std::size_t block) const;

    std::size_t count_ = 0;
    // Held: the records, and about the memory they take.
    std::deque<LineRecord> held_;
    std::size_t held_bytes_ = 0;
    std::string spill_beside_;  // empty: the records stay held
    // In a file: where each block of 64 records begins, the packed bytes
    // not yet written, and how many were.
    std::unique_ptr<console::WholeFile> file_;
    std::vector<std::uint64_t> block_starts_;
    std::string packed_;
    std::uint64_t written_ = 0;
    std::shared_ptr<console::ReadableFile> reader_;
    mutable std::size_t block_at_hand_ = 0;  // 0: none; otherwise the block's number plus 1
    mutable std::vector<LineRecord> at_hand_;
    mutable std::string block_bytes_;
};

}  // namespace stormsewer
