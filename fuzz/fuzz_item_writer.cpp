// Fuzz target: items put straight into a channel's block, by an ItemWriter
// and by write_text, write_single, write_int16 and write_separator, against
// the ordinary ways on a channel that takes every item on its own (no
// block): the same bytes and columns. It fails on the first difference.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <iterator>

#include "fuzz_compare.h"
#include "text/text_channel.h"

namespace {

using namespace stormsewer;
using fuzzing::differ;
using fuzzing::same_bytes;
using fuzzing::same_column;

// The input's bytes as items on a channel of blocks of 1 to 64 bytes and on
// one without a block: each byte picks an item (a text of the bytes after
// it, a number, or the empty item) and its separator.
void check_blocks(const std::uint8_t* data, std::size_t size) {
    for (const int width : {0, 80}) {
        TextChannel single = memory_channel(width);
        TextChannel blocked = memory_channel_in_blocks(width, 1 + data[0] % 64);
        for (std::size_t at = 1; at < size; ++at) {
            const Separator separator = static_cast<Separator>(data[at] % 3);
            const std::size_t length = std::min<std::size_t>(size - at - 1, (data[at] >> 2) % 24);
            switch ((data[at] >> 6) & 3u) {
                case 0:
                case 1: {
                    const std::string_view text(reinterpret_cast<const char*>(data + at + 1),
                                                length);
                    write_text(single, text, separator);
                    write_text(blocked, text, separator);
                    break;
                }
                case 2: {
                    const float value = static_cast<float>(data[at]) * 0.37f;
                    write_single(single, value, separator);
                    write_single(blocked, value, separator);
                    break;
                }
                default:
                    write_separator(single, separator);
                    write_separator(blocked, separator);
                    break;
            }
            same_column("the column of a channel of blocks", blocked, single);
        }
        flush_channel(blocked);
        same_bytes("the bytes of a channel of blocks", blocked, single);
    }
}
// One item that the byte `choice` picks, with its characters or value from
// the bytes at `at` (which moves past them): through `items`, and the
// ordinary way on `exact`.
template <typename Items, std::size_t LITERAL_COUNT>
void write_drawn_item(Items& items, TextChannel& exact,
                      const UnbrokenText (&literals)[LITERAL_COUNT], unsigned choice,
                      Separator separator, const std::uint8_t* data, std::size_t size,
                      std::size_t& at) {
    const std::size_t left = size - at;
    switch ((choice >> 3) & 3u) {
        case 0: {
            const std::size_t length = std::min<std::size_t>(left, (choice >> 2) % 20);
            const std::string_view text(reinterpret_cast<const char*>(data + at), length);
            at += length;
            items.text(text, separator);
            write_text(exact, text, separator);
            break;
        }
        case 1: {
            const UnbrokenText literal = literals[(choice >> 5) % LITERAL_COUNT];
            items.literal(literal, separator);
            write_text(exact, literal.view(), separator);
            break;
        }
        case 2: {
            std::uint32_t bits = 0;
            std::memcpy(&bits, data + at, std::min<std::size_t>(left, sizeof bits));
            at += std::min<std::size_t>(left, sizeof bits);
            const float value = std::bit_cast<float>(bits);
            items.single(value, separator);
            write_single(exact, value, separator);
            break;
        }
        default: {
            std::uint16_t bits = 0;
            std::memcpy(&bits, data + at, std::min<std::size_t>(left, sizeof bits));
            at += std::min<std::size_t>(left, sizeof bits);
            const auto value = static_cast<std::int16_t>(bits);
            items.int16(value, separator);
            write_int16(exact, value, separator);
            break;
        }
    }
}
// The items of one row: each drawn as write_drawn_item draws it, its
// separator from its byte, the row ending after an item whose byte has its
// high bit set (or with the bytes).
template <typename Items, std::size_t LITERAL_COUNT>
void write_drawn_row(Items& items, TextChannel& exact,
                     const UnbrokenText (&literals)[LITERAL_COUNT], const std::uint8_t* data,
                     std::size_t size, std::size_t& at) {
    bool ends = false;
    while (at < size && !ends) {
        const unsigned choice = data[at++];
        const Separator separator = static_cast<Separator>(choice % 3);
        ends = (choice & 0x80) != 0;
        write_drawn_item(items, exact, literals, choice, separator, data, size, at);
    }
}
// Items from the input's bytes through item writers on a channel of blocks
// of 1 to 256 bytes, against the ordinary ways on a channel without a
// block. Byte 0 gives the block size, byte 1 the width, byte 2 the first
// column; then each byte picks an item, its separator and whether the
// writer ends after it, the bytes after it giving the item's characters or
// value.
void check_item_writers(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return;
    constexpr int WIDTHS[] = {0, 1, 13, 14, 15, 28, 29, 40, 80, 132};
    constexpr UnbrokenText LITERALS[] = {
        "", " ", "  ", "    ", "  Line from ", "0123456789abcdefghij"};
    const int width = WIDTHS[data[1] % std::size(WIDTHS)];
    TextChannel blocked = memory_channel_in_blocks(width, 1 + data[0]);
    TextChannel exact = memory_channel(width);
    blocked.column = exact.column = width == 0 ? data[2] : data[2] % width;
    std::size_t at = 3;
    while (at < size) {
        ItemWriter items(blocked);
        write_drawn_row(items, exact, LITERALS, data, size, at);
        // The writer ends here and gives the channel its column back.
    }
    same_column("the column after item writers", blocked, exact);
    flush_channel(blocked);
    same_bytes("the bytes of item writers", blocked, exact);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0) check_blocks(data, size);
    check_item_writers(data, size);
    return 0;
}
