// Fuzz target: singles in free format ("%.7g") by the quick integer way and
// through the characters kept by their bits (free_format_single,
// QuickSingle::write) against the library's conversion
// (free_format_single_by_library). It fails on the first difference.
//
// Input: every four bytes a single, read as it stands, moved into the
// quick way's range of decimal exponents or just past it, and, with its
// neighbours and its negation, written again and again in an order the
// input picks, so that kept characters are found, replaced by another
// single's and made again.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_compare.h"
#include "text/free_format.h"

namespace {

using namespace stormsewer;
using fuzzing::differ;
using fuzzing::same_bytes;
using fuzzing::same_column;

void check_free_format(float value) {
    NumberText quick;
    NumberText library;
    const std::string_view by_quick = free_format_single(value, quick);
    const std::string_view by_library = free_format_single_by_library(value, library);
    if (by_quick != by_library) differ("a single in free format", by_quick, by_library, value);
}
// A single of the input's mantissa at a decimal exponent of the quick
// range of free format, or just past it.
void check_free_format_in_range(const std::uint8_t* data) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    const std::uint32_t exponent = 127 - 40 + (bits >> 24) % 90;  // about 10^-12 to 10^15
    check_free_format(std::bit_cast<float>((bits & 0x807FFFFFu) | (exponent << 23)));
}
// One single through the kept characters against the same made afresh and,
// where the quick way writes it, against the library.
void check_kept_single(float value) {
    char kept[QuickSingle::ROOM];
    char afresh[QuickSingle::ROOM];
    const std::size_t kept_count = QuickSingle::write(value, kept);
    const std::size_t afresh_count = QuickSingle::write_afresh(value, afresh);
    const std::string_view through_kept(kept, kept_count);
    if (through_kept != std::string_view(afresh, afresh_count)) {
        differ("a kept single", through_kept, std::string_view(afresh, afresh_count), value);
    }
    NumberText library;
    const std::string_view by_library = free_format_single_by_library(value, library);
    if (kept_count != 0 && through_kept != by_library) {
        differ("a kept single against the library", through_kept, by_library, value);
    }
}
void check_kept_singles(const std::uint8_t* data, std::size_t size) {
    std::vector<float> singles;
    for (std::size_t at = 0; at + sizeof(float) <= size && singles.size() < 64;
         at += sizeof(float)) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, data + at, sizeof bits);
        const float value = std::bit_cast<float>(bits);
        singles.push_back(value);
        singles.push_back(-value);
        singles.push_back(std::bit_cast<float>(bits ^ 1u));
        singles.push_back(std::bit_cast<float>(bits + 1u));
    }
    if (singles.empty()) return;
    for (const float value : singles) check_kept_single(value);
    // Again, each chosen by a byte of the input: found, or made again where
    // another single took its place in between.
    for (std::size_t at = 0; at < size; ++at) check_kept_single(singles[data[at] % singles.size()]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at + sizeof(float) <= size; at += sizeof(float)) {
        float value;
        std::memcpy(&value, data + at, sizeof value);
        check_free_format(value);
        check_free_format_in_range(data + at);
    }
    check_kept_singles(data, size);
    return 0;
}
