/*
 * Keeps records in a deque until their estimated size reaches SPILL_BYTES, then packs them and
 * each later one into a temporary file. The order of calls is spill_beside, add for each record,
 * finish_adding, then record; a read from the file before finish_adding throws. Reading unpacks a
 * whole block into at_hand_, which changes even in const calls, so threads must not read one store
 * at the same time without a lock.
 */
#include "input/record_store.h"

#include <cstring>
#include <utility>

namespace stormsewer {

namespace {

constexpr std::size_t RECORDS_PER_BLOCK = 64;
// Packed bytes gathered before they go to the file in one write.
constexpr std::size_t WRITE_BYTES = 64 * 1024;
// Memory the records held may take before they go to a file: some 80,000
// lines of short labels. A smaller system makes no file (and needs no room
// on the disk beside its report and copy).
constexpr std::size_t SPILL_BYTES = 4 * 1024 * 1024;
// A label of up to this many characters takes no memory of its own.
constexpr std::size_t SHORT_LABEL = 15;

// Copies the bytes as they lie in memory, so Value must be trivially copyable.
template <typename Value>
void pack_value(std::string& bytes, const Value& value) {
    char raw[sizeof(Value)];
    std::memcpy(raw, &value, sizeof(Value));
    bytes.append(raw, sizeof(Value));
}

// Returns the place after the value. Packed values may lie unaligned, hence memcpy and not a cast.
template <typename Value>
const char* unpack(const char* at, Value& value) {
    std::memcpy(&value, at, sizeof(Value));
    return at + sizeof(Value);
}

}  // namespace

// The copy has no folder to spill to, so it stays in memory whatever its size.
RecordStore::RecordStore(const RecordStore& other) {
    for (std::size_t k = 1; k <= other.size(); ++k) add(other.record(k));
}

RecordStore& RecordStore::operator=(const RecordStore& other) {
    // The copy is built in full first: if reading `other` throws, this store is unchanged.
    if (this != &other) *this = RecordStore(other);
    return *this;
}

void RecordStore::spill_beside(const std::string& beside) { spill_beside_ = beside; }

void RecordStore::add(LineRecord record) {
    if (file_) {
        pack(record);
        return;
    }
    held_bytes_ += sizeof(LineRecord) + (record.label.size() > SHORT_LABEL ? record.label.size() : 0);
    held_.push_back(std::move(record));
    ++count_;
    if (held_bytes_ >= SPILL_BYTES && !spill_beside_.empty()) move_to_file();
}

void RecordStore::move_to_file() {
    auto file = std::make_unique<console::WholeFile>();
    std::string reason;
    const bool made = file->begin(spill_beside_, reason);
    spill_beside_.clear();  // made or not, asked once
    if (!made) return;
    file_ = std::move(file);
    // pack counts the records again and starts blocks by that count.
    count_ = 0;
    for (const LineRecord& record : held_) pack(record);
    std::deque<LineRecord>().swap(held_);
    held_bytes_ = 0;
}

void RecordStore::pack(const LineRecord& record) {
    // The start includes bytes still waiting in packed_, since they go to the file ahead of this
    // record.
    if (count_ % RECORDS_PER_BLOCK == 0) block_starts_.push_back(written_ + packed_.size());
    ++count_;
    pack_value(packed_, static_cast<std::uint32_t>(record.label.size()));
    packed_ += record.label;
    pack_value(packed_, record.surface_ha);
    pack_value(packed_, record.length_m);
    pack_value(packed_, record.phi);
    pack_value(packed_, record.kind);
    if (packed_.size() >= WRITE_BYTES) {
        file_->write(packed_);
        written_ += packed_.size();
        packed_.clear();
    }
}

bool RecordStore::finish_adding(std::string& reason) {
    if (!file_) return true;
    file_->write(packed_);
    written_ += packed_.size();
    std::string().swap(packed_);
    // Failures of the earlier writes are asked for only here.
    if (const std::string failure = file_->failure(); !failure.empty()) {
        reason = failure;
        return false;
    }
    reader_ = file_->reader(reason);
    return reader_ != nullptr;
}

void RecordStore::read_block(std::size_t block) const {
    if (!reader_) throw RecordsUnreadable{"the records are not all written yet"};
    const std::uint64_t start = block_starts_[block];
    // The last block has no successor; it ends at written_, which is the full length once
    // finish_adding has run.
    const std::uint64_t end = block + 1 < block_starts_.size() ? block_starts_[block + 1] : written_;
    block_bytes_.resize(static_cast<std::size_t>(end - start));
    std::string reason;
    if (!console::read_file_at(*reader_, start, block_bytes_.data(), block_bytes_.size(), reason)) {
        throw RecordsUnreadable{reason};
    }
    const char* at = block_bytes_.data();
    const std::size_t first = block * RECORDS_PER_BLOCK;
    // The last block may be short: of 130 records, block 2 starts after 128 and holds 2.
    const std::size_t records =
        count_ - first < RECORDS_PER_BLOCK ? count_ - first : RECORDS_PER_BLOCK;
    at_hand_.resize(records);
    for (LineRecord& record : at_hand_) {
        std::uint32_t label_size = 0;
        at = unpack(at, label_size);
        record.label.assign(at, label_size);
        at += label_size;
        at = unpack(at, record.surface_ha);
        at = unpack(at, record.length_m);
        at = unpack(at, record.phi);
        at = unpack(at, record.kind);
    }
    // Set last: after a failed read the former block and its number still agree.
    block_at_hand_ = block + 1;
}

LineRecord RecordStore::record_in_file(std::size_t k) const {
    // Record 65 is in block 1, at index 0.
    const std::size_t block = (k - 1) / RECORDS_PER_BLOCK;
    if (block_at_hand_ != block + 1) read_block(block);
    return at_hand_[(k - 1) % RECORDS_PER_BLOCK];
}

void RecordStore::clear() { *this = RecordStore(); }

}  // namespace stormsewer
