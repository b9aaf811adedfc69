// Fuzz target: fixed runs of literal items written from the bytes they
// keep for each beginning (write_fixed_texts) against the same items one by
// one (write_text). It fails on the first difference.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <iterator>
#include <vector>

#include "fuzz_compare.h"
#include "text/text_channel.h"

namespace {

using namespace stormsewer;
using fuzzing::differ;
using fuzzing::same_bytes;
using fuzzing::same_column;

// A fixed run of items made from the input's bytes (each byte a separator
// and the length of a text of the bytes after it, line breaks included),
// written as a run on a channel of blocks and on one without a block,
// against the same items one by one. Byte 0 gives the block size, byte 1
// the width, byte 2 the first column. The run begins at several columns,
// twice at each, and in between on a channel of another width, so that its
// kept bytes are found again, replaced and made anew.
void check_fixed_runs(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return;
    std::vector<FixedText> items;
    for (std::size_t at = 3; at < size && items.size() < 24; ++at) {
        const std::size_t length = std::min<std::size_t>(size - at - 1, (data[at] >> 2) % 24);
        items.push_back({std::string_view(reinterpret_cast<const char*>(data + at + 1), length),
                         static_cast<Separator>(data[at] % 3)});
        at += length;
    }
    FixedTexts fixed(items);
    constexpr int WIDTHS[] = {0, 1, 13, 14, 15, 28, 29, 40, 80, 132};
    const int width = WIDTHS[data[1] % std::size(WIDTHS)];
    const int other_width = WIDTHS[(data[1] / 16) % std::size(WIDTHS)];
    TextChannel blocked = memory_channel_in_blocks(width, 1 + data[0] % 64);
    TextChannel unblocked = memory_channel(width);
    TextChannel by_items = memory_channel(width);
    TextChannel other_run = memory_channel(other_width);
    TextChannel other_items = memory_channel(other_width);
    const int columns = width == 0 ? 200 : width;
    for (int step = 0; step < 6; ++step) {
        const int column = (data[2] + 37 * step) % columns;
        blocked.column = unblocked.column = by_items.column = column;
        other_run.column = other_items.column = other_width == 0 ? column : column % other_width;
        for (int time = 0; time < 2; ++time) {
            write_fixed_texts(blocked, fixed);
            write_fixed_texts(unblocked, fixed);
            for (const FixedText& item : items) write_text(by_items, item.text, item.separator);
            same_column("the column after a fixed run", blocked, by_items, column);
            same_column("the column after a fixed run", unblocked, by_items, column);
        }
        write_fixed_texts(other_run, fixed);
        for (const FixedText& item : items) write_text(other_items, item.text, item.separator);
        same_column("the column after a fixed run", other_run, other_items, column);
    }
    flush_channel(blocked);
    same_bytes("the bytes of a fixed run", blocked, by_items);
    same_bytes("the bytes of a fixed run", unblocked, by_items);
    same_bytes("the bytes of a fixed run", other_run, other_items);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_fixed_runs(data, size);
    return 0;
}
