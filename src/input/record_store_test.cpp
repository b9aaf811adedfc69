// The records kept packed, in memory and, for a large system, in a file of
// the folder: each record reads back as it was added, in any order.
#include "input/record_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/working_folder.h"

namespace stormsewer {
namespace {

namespace fs = std::filesystem;

// Records of every shape a file holds: empty and long labels, labels with
// blanks, quotes and bytes of any value, kinds of any value, and floats whose
// bits tell a copy from a re-reading (-0, a NaN, the smallest subnormal).
std::vector<LineRecord> odd_records() {
    std::string every_byte;
    for (int value = 0; value < 256; ++value) every_byte.push_back(static_cast<char>(value));
    return {
        {"A1", 1.85f, 140, 0.65f, EXT},
        {"", 0, 0, 0, INT},
        {" blank at both ends ", -0.0f, 1e30f, 1, MAIN},
        {std::string(4096, 'w'), std::numeric_limits<float>::quiet_NaN(), 3, 0.5f, 7},
        {"x\"y,z", std::numeric_limits<float>::denorm_min(), -5, 2, -32768},
        {every_byte, std::numeric_limits<float>::infinity(), 1, 0.1f, 32767},
    };
}

void expect_same(const LineRecord& expected, const LineRecord& read, std::size_t k) {
    EXPECT_EQ(expected.label, read.label) << "record " << k;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(expected.surface_ha),
              std::bit_cast<std::uint32_t>(read.surface_ha))
        << "record " << k;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(expected.length_m),
              std::bit_cast<std::uint32_t>(read.length_m))
        << "record " << k;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(expected.phi), std::bit_cast<std::uint32_t>(read.phi))
        << "record " << k;
    EXPECT_EQ(expected.kind, read.kind) << "record " << k;
}

// Record k of a made-up system of many lines: its label grows with k, so
// that blocks hold records of different sizes.
LineRecord numbered_record(std::size_t k) {
    const std::string label = "L" + std::to_string(k) + std::string(k % 11, '.');
    return {label, static_cast<float>(k) * 0.25f, static_cast<float>(k % 97), 0.5f,
            static_cast<std::int16_t>(k % 3)};
}

std::vector<std::string> names_in_folder() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Forward, backward and in jumps across the blocks.
void expect_all_read_back(const RecordStore& store, const std::vector<LineRecord>& expected) {
    ASSERT_EQ(expected.size(), store.size());
    for (std::size_t k = 1; k <= expected.size(); ++k) expect_same(expected[k - 1], store.record(k), k);
    for (std::size_t k = expected.size(); k >= 1; --k) expect_same(expected[k - 1], store.record(k), k);
    for (std::size_t step = 1, k = 1; k <= expected.size(); k += step, step = step * 3 + 1) {
        expect_same(expected[k - 1], store.record(k), k);
        const std::size_t mirror = expected.size() + 1 - k;
        expect_same(expected[mirror - 1], store.record(mirror), mirror);
    }
}

TEST(RecordStore, InMemoryEveryRecordReadsBackAsAdded) {
    std::vector<LineRecord> expected;
    RecordStore store;
    // More than a block, so that the odd ones stand in several.
    for (int round = 0; round < 30; ++round) {
        for (const LineRecord& record : odd_records()) {
            store.add(record);
            expected.push_back(record);
        }
    }
    std::string reason;
    ASSERT_TRUE(store.finish_adding(reason)) << reason;
    expect_all_read_back(store, expected);

    const RecordStore copy = store;
    expect_all_read_back(copy, expected);
    store.clear();
    EXPECT_EQ(0u, store.size());
    expect_all_read_back(copy, expected);
}

class RecordStoreInAFile : public testing_support::WorkingFolder {};

// Past a few megabytes the records go to one temporary file of the folder,
// which goes with the store; what is read back is what was added.
TEST_F(RecordStoreInAFile, ALargeSystemReadsBackFromItsFileWhichGoesWithTheStore) {
    constexpr std::size_t LINES = 260000;  // about 5 MB packed
    std::vector<LineRecord> expected;
    expected.reserve(LINES);
    const std::vector<LineRecord> odd = odd_records();
    {
        RecordStore store;
        store.spill_beside("input_system.dat");
        for (std::size_t k = 1; k <= LINES; ++k) {
            expected.push_back(k % 61 == 0 ? odd[k / 61 % odd.size()] : numbered_record(k));
            store.add(expected.back());
        }
        std::string reason;
        ASSERT_TRUE(store.finish_adding(reason)) << reason;
        const std::vector<std::string> names = names_in_folder();
        ASSERT_EQ(1u, names.size());
        EXPECT_EQ(0u, names[0].rfind("stormsewer-", 0)) << names[0];
        expect_all_read_back(store, expected);

        // A copy holds its records in memory, and outlives the file.
        RecordStore copy = store;
        store.clear();
        EXPECT_TRUE(names_in_folder().empty());
        expect_all_read_back(copy, expected);
    }
    EXPECT_TRUE(names_in_folder().empty());
}

TEST_F(RecordStoreInAFile, ASmallSystemMakesNoFile) {
    RecordStore store;
    store.spill_beside("input_system.dat");
    for (std::size_t k = 1; k <= 2000; ++k) store.add(numbered_record(k));
    std::string reason;
    ASSERT_TRUE(store.finish_adding(reason)) << reason;
    EXPECT_TRUE(names_in_folder().empty());
    expect_same(numbered_record(1234), store.record(1234), 1234);
}

// A folder where no file can be made leaves the records in memory.
TEST_F(RecordStoreInAFile, AFileThatCannotBeMadeLeavesTheRecordsInMemory) {
    RecordStore store;
    store.spill_beside("no_such_folder/input_system.dat");
    constexpr std::size_t LINES = 260000;
    for (std::size_t k = 1; k <= LINES; ++k) store.add(numbered_record(k));
    std::string reason;
    ASSERT_TRUE(store.finish_adding(reason)) << reason;
    EXPECT_TRUE(names_in_folder().empty());
    for (const std::size_t k : {std::size_t{1}, std::size_t{99999}, LINES}) {
        expect_same(numbered_record(k), store.record(k), k);
    }
}

}  // namespace
}  // namespace stormsewer
