// Fuzz target: every quick path of the text layer against the exact one it
// stands for. It fails on the first difference.
//
// - A mask field by the quick integer path (render_field_quick, where it
//   decides) against the decimal expansion (render_field_by_expansion).
// - A single in free format by the quick integer way (free_format_single)
//   against the library's conversion (free_format_single_by_library).
// - Text fields scanned from a file, which takes runs of plain characters
//   at once, against the same bytes as an answer line, scanned one
//   character at a time (bytes 26 and CR CR LF, which a file reads otherwise,
//   made plain).
// - Fields scanned straight from the bytes a channel has read ahead (the
//   quick scan) against the full scan a character at a time, with the
//   channel left the same after each.
// - A decimal field by the quick conversion (its digits over an exact power
//   of ten) against the full one, where the quick one decides; a field of
//   digits, taken as an integer, against the full decimal conversion.
// - A whole masked row as write_masked_row writes it (a compiled mask, the
//   row kept and written again, then the same values through another mask,
//   whose fields take what the first one's quick path kept) against the mask
//   cursor, value by value, on channels that start at any column, with and
//   without a width.
// - Rows through the program's masks read when it is built (write_fixed_row,
//   straight into a channel's block, each field placed by code made for its
//   shape), the singles and doubles where the program has them, then again
//   and through the other channel's mask, and the characters of one row
//   copied to another channel, against the mask cursor, on channels of
//   blocks of any size that start at any column.
// - A field of a shape known where it is placed (render_known_field), in
//   the field or its "%" form, through a memo, against the quick path and
//   the expansion.
// - A field through the memo of the quick path, after the same value in
//   another field, against the quick path alone.
// - A value through the memo of the quick path in a run of fields of any
//   width and up to 10 decimals, the digit words it keeps meeting each,
//   against the expansion.
// - A value's kept integer positions, the word of characters its memo
//   holds, in widths from none to past the widest quick field and back,
//   against the expansion.
// - Items and separators on a channel that gathers blocks (of a size from
//   the input) against one that takes every item on its own.
// - Items through item writers (texts, literals, singles of any bits, whole
//   numbers), straight into a channel's block, against the ordinary ways on
//   a channel without a block, from any column, on any width and block.
// - Numbers read and converted where a channel has read them ahead
//   (read_single, read_double, read_int16) against the full scan of the
//   same bytes and the conversion of its field, with the channel left the
//   same after each.
// - The lines of a text as the line index counts and marks them, a chunk
//   of bytes at a time, against a plain walk over the bytes, looked up
//   from the last line back.
// - The nearest row of a duct table column that rises, searched by halves,
//   against the search row by row; the column built by steps from the input
//   or from its bytes as singles put in order, the target any single.
// - Texts read (read_text) where the channel has read them ahead against
//   the full scan of the same bytes, with the channel left the same.
// - The rows of the final summary, the console taking each row as the
//   report's block took it, against each channel writing its own (a report
//   without a block): any labels and values, blocks and console widths.
// - Piped answers taken where their line is read ahead (digits and a line
//   end at once, any other number field by the quick scan) against ask and
//   read_single on the same answers: taken only when no flush was due, the
//   same value, the channel and the source left the same.
//
// - Rows through write_items (a writer without width on a channel without
//   one, an ItemWriter on one with a width) against the ordinary ways, from
//   any column, on any width and block.
// - Singles through the characters kept by their bits (QuickSingle::write):
//   each of the input's singles, its neighbours and its negation, written
//   again and again in an order the input picks, so that kept characters
//   are found, replaced by another single's and made again, against the
//   same single made afresh and against the library.
//
// Input layout: byte 0 chooses the mask (and, past the program's masks, a
// field shape from bytes 1 and 2); byte 1 also says which values are
// doubles; byte 3 the column the channels start at; the rest are the values,
// 8 bytes each, read both as a double and as two singles.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "input/duct_table.h"
#include "input/line_storage.h"
#include "program_masks.h"
#include "report/final_summary.h"
#include "text/field_digits.h"
#include "text/field_reader.h"
#include "text/field_renderer.h"
#include "text/free_format.h"
#include "text/keyboard.h"
#include "text/line_index.h"
#include "text/numeric_mask.h"
#include "text/text_channel.h"

namespace {

using namespace stormsewer;

constexpr const std::string_view* MASKS = fuzzing::PROGRAM_MASKS;
constexpr std::size_t MASK_COUNT = fuzzing::PROGRAM_MASK_COUNT;

[[noreturn]] void differ(const char* what, std::string_view quick, std::string_view exact,
                         double value) {
    std::fprintf(stderr, "fuzz_fast_paths: %s for %a (%.17g): quick «%.*s», exact «%.*s»\n", what,
                 value, value, static_cast<int>(quick.size()), quick.data(),
                 static_cast<int>(exact.size()), exact.data());
    std::abort();
}

// Fails when a channel written the quick way stands at another column, or
// holds other bytes, than the one written the exact way.
void same_column(const char* what, const TextChannel& quick, const TextChannel& exact,
                 double value = 0) {
    if (quick.column != exact.column) {
        differ(what, std::to_string(quick.column), std::to_string(exact.column), value);
    }
}

void same_bytes(const char* what, const TextChannel& quick, const TextChannel& exact) {
    if (quick.pending != exact.pending) differ(what, quick.pending, exact.pending, 0);
}

// Whether two input channels stand at the same place: the bytes read, those
// read ahead, those pushed back and the end.
bool same_place(const InputChannel& quick, const InputChannel& exact) {
    return quick.position == exact.position && quick.buffer_position == exact.buffer_position &&
           quick.end_reached == exact.end_reached &&
           quick.pushed_back_count == exact.pushed_back_count &&
           std::memcmp(quick.pushed_back, exact.pushed_back,
                       static_cast<std::size_t>(exact.pushed_back_count)) == 0;
}

// The value through the memo, first in `first` then in `field`: each time
// what the quick path alone gives.
void check_memo(double value, const MaskField& first, const MaskField& field) {
    QuickFieldMemo memo;
    for (const MaskField* shape : {&first, &field, &first}) {
        char through_memo[QUICK_FIELD_ROOM];
        char alone[QUICK_FIELD_ROOM];
        const std::size_t length = render_field_quick(value, *shape, through_memo, memo);
        const std::size_t alone_length = render_field_quick(value, *shape, alone);
        if (std::string_view(through_memo, length) != std::string_view(alone, alone_length)) {
            differ("a field through the memo", std::string_view(through_memo, length),
                   std::string_view(alone, alone_length), value);
        }
    }
}

void check_field(double value, const MaskField& field) {
    char quick[QUICK_FIELD_ROOM];
    const std::size_t length = render_field_quick(value, field, quick);
    NumberText exact;
    const std::string_view expanded = render_field_by_expansion(value, field, exact);
    if (length != 0 && std::string_view(quick, length) != expanded) {
        differ("a quick field", std::string_view(quick, length), expanded, value);
    }
    NumberText chosen;
    if (render_field(value, field, chosen) != expanded) {
        differ("a field", chosen.view(), expanded, value);
    }
}

void check_free_format(float value) {
    NumberText quick;
    NumberText library;
    const std::string_view by_quick = free_format_single(value, quick);
    const std::string_view by_library = free_format_single_by_library(value, library);
    if (by_quick != by_library) differ("a single in free format", by_quick, by_library, value);
}

// The digit words of the quick path: the value, carried through one memo,
// in fields of 1 to 20 positions and 0 to 10 decimals in an order the
// input picks, so that kept digits meet every width; each against the
// expansion where the quick path decides, and against the quick path alone.
void check_digit_layouts(double value, const std::uint8_t* order, std::size_t count) {
    QuickFieldMemo memo;
    for (std::size_t at = 0; at < count; ++at) {
        const MaskField field{1 + order[at] % 20, (order[at] >> 5) % 11, (order[at] & 0x80) == 0};
        const MaskField shape =
            field.has_point ? field : MaskField{field.integer_positions, 0, false};
        char through_memo[QUICK_FIELD_ROOM];
        char alone[QUICK_FIELD_ROOM];
        const std::size_t length = render_field_quick(value, shape, through_memo, memo);
        const std::size_t alone_length = render_field_quick(value, shape, alone);
        const std::string_view kept(through_memo, length);
        if (kept != std::string_view(alone, alone_length)) {
            differ("a field through the memo", kept, std::string_view(alone, alone_length), value);
        }
        NumberText exact;
        const std::string_view expanded = render_field_by_expansion(value, shape, exact);
        if (length != 0 && kept != expanded)
            differ("a field of digit words", kept, expanded, value);
    }
}

// A value's kept integer positions (one word of characters, sign and lone
// "0" in place) in every width the quick path takes, from none to past its
// widest and back, with the decimals the input picks: each against the
// expansion where the quick path decides, and against the quick path alone.
void check_kept_widths(double value, std::uint8_t shape_byte) {
    const bool has_point = (shape_byte & 0x80) == 0;
    const int decimals = has_point ? shape_byte % 10 : 0;
    QuickFieldMemo memo;
    // Every third width, the input picking which.
    for (int step = (shape_byte >> 4) % 3; step <= 2 * 42; step += 3) {
        const int positions = step <= 42 ? step : 2 * 42 - step;
        const MaskField field{positions, decimals, has_point};
        char through_memo[QUICK_FIELD_ROOM];
        char alone[QUICK_FIELD_ROOM];
        const std::size_t length = render_field_quick(value, field, through_memo, memo);
        const std::size_t alone_length = render_field_quick(value, field, alone);
        const std::string_view kept(through_memo, length);
        if (kept != std::string_view(alone, alone_length)) {
            differ("a kept width", kept, std::string_view(alone, alone_length), value);
        }
        NumberText exact;
        const std::string_view expanded = render_field_by_expansion(value, field, exact);
        if (length != 0 && kept != expanded) differ("a kept width", kept, expanded, value);
    }
}

// A single of the input's mantissa at a decimal exponent of the quick
// range of free format, or just past it.
void check_free_format_in_range(const std::uint8_t* data) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    const std::uint32_t exponent = 127 - 40 + (bits >> 24) % 90;  // about 10^-12 to 10^15
    check_free_format(std::bit_cast<float>((bits & 0x807FFFFFu) | (exponent << 23)));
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

// The items of check_item_writers, a row at a time, through write_items.
void check_item_rows(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return;
    constexpr int WIDTHS[] = {0, 0, 0, 1, 14, 15, 29, 80};
    constexpr UnbrokenText LITERALS[] = {"", " ", "   ", "For the line from ",
                                         "0123456789abcdefghij"};
    const int width = WIDTHS[data[1] % std::size(WIDTHS)];
    TextChannel blocked = memory_channel_in_blocks(width, 1 + data[0] * 4u);
    TextChannel exact = memory_channel(width);
    blocked.column = exact.column = width == 0 ? data[2] : data[2] % width;
    std::size_t at = 3;
    while (at < size) {
        write_items(blocked, [&](auto& items) {
            write_drawn_row(items, exact, LITERALS, data, size, at);
        });
        same_column("the column after a row through write_items", blocked, exact);
    }
    flush_channel(blocked);
    same_bytes("the bytes of rows through write_items", blocked, exact);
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

// The fields of a mask, read as the cursor reads them.
std::vector<MaskField> fields_of(std::string_view mask) {
    std::vector<MaskField> fields;
    for (std::size_t at = 0; at < mask.size();) {
        if (mask[at] != '#' && !(mask[at] == '.' && at + 1 < mask.size() && mask[at + 1] == '#')) {
            ++at;
            continue;
        }
        MaskField field;
        for (; at < mask.size(); ++at) {
            if (mask[at] == '#') {
                ++(field.has_point ? field.decimals : field.integer_positions);
            } else if (mask[at] == '.' && !field.has_point) {
                field.has_point = true;
            } else {
                break;
            }
        }
        fields.push_back(field);
    }
    return fields;
}

// Rows of up to 9 values (the initializer lists the program writes), by the
// row writer and by the cursor, on a channel that starts at `column`.
void check_row(std::string_view mask, std::string_view other_mask,
               const std::vector<MaskValue>& values, int column, int width) {
    TextChannel by_row = memory_channel(width);
    TextChannel by_cursor = memory_channel(width);
    by_row.column = by_cursor.column = column;
    auto write_row = [&](TextChannel& channel, std::string_view mask) {
        const MaskValue* v = values.data();
        switch (values.size()) {
            case 1: write_masked_row(channel, mask, {v[0]}); break;
            case 2: write_masked_row(channel, mask, {v[0], v[1]}); break;
            case 3: write_masked_row(channel, mask, {v[0], v[1], v[2]}); break;
            case 4: write_masked_row(channel, mask, {v[0], v[1], v[2], v[3]}); break;
            case 5: write_masked_row(channel, mask, {v[0], v[1], v[2], v[3], v[4]}); break;
            case 6: write_masked_row(channel, mask, {v[0], v[1], v[2], v[3], v[4], v[5]}); break;
            case 7:
                write_masked_row(channel, mask, {v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
                break;
            case 8:
                write_masked_row(channel, mask, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
                break;
            default:
                write_masked_row(channel, mask,
                                 {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
                break;
        }
    };
    // Twice: the second row is the kept one; then through the other mask.
    for (const std::string_view row_mask : {mask, mask, other_mask}) {
        write_row(by_row, row_mask);
        NumericMask cursor;
        start_mask(cursor, row_mask);
        for (std::size_t i = 0; i < values.size(); ++i) {
            write_masked(by_cursor, cursor, values[i].value, values[i].precision,
                         i + 1 == values.size());
        }
        finish_mask(by_cursor, cursor);
    }
    if (by_row.pending != by_cursor.pending) {
        differ("a masked row", by_row.pending, by_cursor.pending, values[0].value);
    }
    same_column("the column after a row", by_row, by_cursor, values[0].value);
}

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

void check_scan(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // A file reads a byte 26 as the end of its data and CR CR LF as one line
    // end; an answer line reads both as they stand.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 26) bytes[i] = ' ';
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\r') bytes[i] = 'r';
    }
    InputChannel file = memory_input(bytes);
    InputSource from_file;
    InputSource from_line;
    begin_read(from_file, file);
    begin_answer(from_line, bytes);
    for (std::size_t n = 0; n <= size + 1; ++n) {
        const FieldType type = (data[n % size] & 1u) != 0 ? FieldType::text : FieldType::number;
        ScannedField by_run;
        ScannedField by_character;
        scan_field(from_file, type, by_run);
        scan_field(from_line, type, by_character);
        if (by_run.characters != by_character.characters || by_run.real != by_character.real ||
            by_run.ended != by_character.ended) {
            differ("a scanned field", by_run.characters, by_character.characters, 0);
        }
        if (by_run.ended) break;
    }
}

// The quick scan of fields read ahead from a channel (scan_field, skip_text)
// against the full scan of the same bytes a character at a time
// (scan_field_in_full): the same fields, and each channel left the same for
// the next read. Each input byte also chooses the next field's type, a new
// read, and a skip of a text.
void check_quick_scan(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    InputChannel quick_channel = memory_input(bytes);
    InputChannel full_channel = memory_input(bytes);
    InputSource quick;
    InputSource full;
    begin_read(quick, quick_channel);
    begin_read(full, full_channel);
    for (std::size_t n = 0; n <= size + 1; ++n) {
        const unsigned choice = data[(n * 7) % size];
        const FieldType type = (choice & 1u) != 0 ? FieldType::text : FieldType::number;
        ScannedField by_quick;
        ScannedField by_full;
        scan_field_in_full(full, type, by_full);
        if (type == FieldType::text && (choice & 6u) == 6u) {
            if (skip_text(quick) == by_full.ended) {
                differ("a skipped text", "", by_full.characters, 0);
            }
        } else {
            scan_field(quick, type, by_quick);
            if (by_quick.characters != by_full.characters || by_quick.real != by_full.real ||
                by_quick.ended != by_full.ended) {
                differ("a field by the quick scan", by_quick.characters, by_full.characters, 0);
            }
        }
        const InputChannel& q = quick_channel;
        const InputChannel& f = full_channel;
        if (!same_place(q, f) || at_end_of_file(q) != at_end_of_file(f)) {
            differ("the channel after a field by the quick scan",
                   std::to_string(q.position) + "/" + std::to_string(q.pushed_back_count),
                   std::to_string(f.position) + "/" + std::to_string(f.pushed_back_count), 0);
        }
        if (by_full.ended) break;
        if ((choice & 8u) != 0) {
            begin_read(quick, quick_channel);
            begin_read(full, full_channel);
        }
    }
}

// The quick conversion of a decimal field (the digits over an exact power
// of ten) against the full one, wherever the quick one decides: the same
// bits. The input's bytes are made mostly digits, with points, signs,
// blanks, exponents and other characters among them.
void check_quick_decimal(const std::uint8_t* data, std::size_t size) {
    constexpr std::string_view OTHERS = "..+- Ee&m";
    std::string text;
    for (std::size_t i = 0; i < size && i < 40; ++i) {
        const unsigned byte = data[i];
        text += byte < 200 ? static_cast<char>('0' + byte % 10) : OTHERS[byte % OTHERS.size()];
    }
    float single = 0;
    if (quick_decimal_single(text, single)) {
        const float full = decimal_in_full_single(text);
        if (std::memcmp(&single, &full, sizeof single) != 0) {
            differ("a single by the quick decimal conversion", text, text, single);
        }
    }
    double real = 0;
    if (quick_decimal_double(text, real)) {
        const double full = decimal_in_full_double(text);
        if (std::memcmp(&real, &full, sizeof real) != 0) {
            differ("a double by the quick decimal conversion", text, text, real);
        }
    }
    // Its digits alone as a field, which the conversions take as an integer
    // when it is short: correctly rounded as the full decimal conversion.
    ScannedField digits;
    for (char character : text) {
        if (character >= '0' && character <= '9') digits.characters += character;
    }
    if (!digits.characters.empty()) {
        const float as_single = field_to_single(digits);
        const float full_single = decimal_in_full_single(digits.characters);
        const double as_double = field_to_double(digits);
        const double full_double = decimal_in_full_double(digits.characters);
        if (std::memcmp(&as_single, &full_single, sizeof as_single) != 0 ||
            std::memcmp(&as_double, &full_double, sizeof as_double) != 0) {
            differ("a field of digits converted as an integer", digits.characters,
                   digits.characters, as_double);
        }
    }
}

// The same bytes read one read after another the quick way and the full way:
// `read_both` makes one read each way, compares them and tells whether the
// data has ended; after each read the two channels must stand at the same
// place, and where the choice byte has `new_read_bit` a new read begins.
template <typename ReadBoth>
void compare_reads(const std::uint8_t* data, std::size_t size, std::size_t stride,
                   unsigned new_read_bit, const char* what, ReadBoth read_both) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    InputChannel quick_channel = memory_input(bytes);
    InputChannel full_channel = memory_input(bytes);
    InputSource quick;
    InputSource full;
    begin_read(quick, quick_channel);
    begin_read(full, full_channel);
    for (std::size_t n = 0; n <= size + 1; ++n) {
        const unsigned choice = data[(n * stride) % size];
        const bool ended = read_both(quick, full, choice);
        if (!same_place(quick_channel, full_channel)) {
            differ(what, std::to_string(quick_channel.position),
                   std::to_string(full_channel.position), 0);
        }
        if (ended) break;
        if ((choice & new_read_bit) != 0) {
            begin_read(quick, quick_channel);
            begin_read(full, full_channel);
        }
    }
}

void check_quick_reads(const std::uint8_t* data, std::size_t size) {
    compare_reads(data, size, 5, 8u, "the channel after a number read where it was read ahead",
                  [](InputSource& quick, InputSource& full, unsigned choice) {
                      ScannedField by_full;
                      scan_field_in_full(full, FieldType::number, by_full);
                      bool found = false;
                      bool same = false;
                      if (choice % 3 == 0) {
                          float value = 0;
                          found = read_single(quick, value);
                          const float exact = field_to_single(by_full);
                          same = std::memcmp(&value, &exact, sizeof value) == 0;
                      } else if (choice % 3 == 1) {
                          double value = 0;
                          found = read_double(quick, value);
                          const double exact = field_to_double(by_full);
                          same = std::memcmp(&value, &exact, sizeof value) == 0;
                      } else {
                          std::int16_t value = 0;
                          found = read_int16(quick, value);
                          same = value == field_to_int16(by_full);
                      }
                      if (!same || found == by_full.ended) {
                          differ("a number read where the channel read it ahead", "",
                                 by_full.characters, 0);
                      }
                      return by_full.ended;
                  });
}

void check_line_index(const std::uint8_t* data, std::size_t size) {
    // Each input byte a line end of any kind, a run of plain bytes, or at
    // times a byte 26, which ends the data.
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned byte = data[i];
        switch (byte % 4) {
            case 0: bytes += '\n'; break;
            case 1: bytes += "\r\n"; break;
            case 2: bytes += byte == 254 ? '\x1a' : '\r'; break;
            default: bytes.append((byte >> 2) % 7, static_cast<char>('a' + byte % 3)); break;
        }
    }
    const std::string_view text = std::string_view(bytes).substr(0, bytes.find('\x1a'));
    // The plain walk: a line ends at LF, CR LF or a lone CR.
    std::vector<std::uint64_t> starts;
    for (std::size_t at = 0; at < text.size();) {
        starts.push_back(at);
        while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
        if (at < text.size())
            at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    }
    const LineIndex index(bytes);
    if (index.line_count() != starts.size()) {
        differ("the line count of the line index", std::to_string(index.line_count()),
               std::to_string(starts.size()), 0);
    }
    for (std::size_t line = starts.size(); line >= 1; --line) {
        if (index.start_of(line) != starts[line - 1]) {
            differ("the start of a line of the line index", std::to_string(index.start_of(line)),
                   std::to_string(starts[line - 1]), static_cast<double>(line));
        }
    }
    for (std::size_t offset = text.size(); offset-- > 0;) {
        const auto line = static_cast<std::size_t>(
            std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
        if (index.line_of(offset) != line) {
            differ("the line of an offset of the line index", std::to_string(index.line_of(offset)),
                   std::to_string(line), static_cast<double>(offset));
        }
    }
}

float single_at(const std::uint8_t* data, std::size_t size, std::size_t at) {
    std::uint8_t bytes[sizeof(float)] = {};
    for (std::size_t i = 0; i < sizeof bytes && at + i < size; ++i) bytes[i] = data[at + i];
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void check_nearest_row(const std::uint8_t* data, std::size_t size) {
    DuctTable table;
    if ((data[0] & 1u) != 0) {
        // The input's bytes as singles, not-a-numbers made zero, in order.
        std::vector<float> column;
        for (std::size_t r = 0; r < DUCT_ROWS; ++r) {
            const float value = single_at(data, size, 1 + (r * 4) % size);
            column.push_back(value == value ? value : 0.0f);
        }
        std::sort(column.begin(), column.end());
        for (std::size_t r = 0; r < DUCT_ROWS; ++r) table.values[r][AREA_RATIO - 1] = column[r];
    } else {
        // Steps of a few units in the last place, of a power of two from
        // 2^-30 to 2^9, or none.
        float value = single_at(data, size, 1);
        if (!std::isfinite(value)) value = 0;
        for (std::size_t r = 0; r < DUCT_ROWS; ++r) {
            const unsigned step = data[(5 + r) % size];
            if ((step & 3u) == 1u) {
                for (unsigned n = 0; n <= (step >> 2) % 4; ++n)
                    value = std::nextafter(value, 1e38f);
            } else if ((step & 3u) >= 2u) {
                value += std::ldexp(1.0f, static_cast<int>(step >> 2) % 40 - 30);
            }
            table.values[r][AREA_RATIO - 1] = value;
        }
    }
    note_rising_columns(table);
    const float targets[] = {
        single_at(data, size, size >= 4 ? size - 4 : 0),
        table.at(data[size - 1] % DUCT_ROWS, AREA_RATIO),
        std::nextafter(table.at(data[size / 2] % DUCT_ROWS, AREA_RATIO), -1e38f),
        std::nextafter(table.at(data[size / 3] % DUCT_ROWS, AREA_RATIO), 1e38f),
    };
    for (float target : targets) {
        const int halves = nearest_row(table, AREA_RATIO, target);
        const int rows = nearest_row_by_rows(table, AREA_RATIO, target);
        if (halves != rows) {
            const std::string quick = std::to_string(halves);
            const std::string exact = std::to_string(rows);
            differ("the nearest row of a duct table column", quick, exact, target);
        }
    }
}

// The program's row masks, read as it reads them when it is built.
constexpr RowMask FIXED_CATCHMENT = row_mask(CATCHMENT_ROW_MASK);
constexpr RowMask FIXED_CONSOLE_ITERATION = row_mask(SPEED_CONSOLE_ITERATION_MASK);
constexpr RowMask FIXED_REPORT_ITERATION = row_mask(SPEED_REPORT_ITERATION_MASK);
constexpr RowMask FIXED_CONSOLE_DIAMETER = row_mask(SPEED_CONSOLE_DIAMETER_MASK);
constexpr RowMask FIXED_REPORT_DIAMETER = row_mask(SPEED_REPORT_DIAMETER_MASK);
constexpr RowMask FIXED_SHEAR = row_mask(SHEAR_ROW_MASK);
constexpr RowMask FIXED_SLOPE = row_mask(SLOPE_ROW_MASK);
constexpr RowMask FIXED_LINE_BLOCK = row_mask(LINE_BLOCK_MASK);
constexpr RowMask FIXED_SUMMARY = row_mask(SUMMARY_ROW_MASK);

// The values as a fixed row takes them: those whose bit is set in DOUBLES
// as doubles, the others as singles (their first four bytes).
// The value at `index` as a fixed row takes it.
template <unsigned DOUBLES>
double fixed_number(const std::vector<double>& raw, std::size_t index) {
    if (((DOUBLES >> index) & 1u) != 0) return raw[index];
    float single;
    std::memcpy(&single, &raw[index], sizeof single);
    return static_cast<double>(single);
}

template <const RowMask& MASK, unsigned DOUBLES, std::size_t... INDEX>
std::string_view write_fixed_values(TextChannel& channel, const std::vector<double>& raw,
                                    std::index_sequence<INDEX...>) {
    return write_fixed_row<MASK>(
        channel, static_cast<std::conditional_t<((DOUBLES >> INDEX) & 1u) != 0, double, float>>(
                     fixed_number<DOUBLES>(raw, INDEX))...);
}

// The row that write_fixed_row gave back, again on another channel.
template <const RowMask& MASK, unsigned DOUBLES, std::size_t... INDEX>
void write_fixed_values_again(TextChannel& channel, std::string_view row,
                              const std::vector<double>& raw, std::index_sequence<INDEX...>) {
    write_fixed_row_again<MASK>(
        channel, row,
        static_cast<std::conditional_t<((DOUBLES >> INDEX) & 1u) != 0, double, float>>(
            fixed_number<DOUBLES>(raw, INDEX))...);
}

// The row through WIDE made from the characters of the row through NARROW.
template <const RowMask& NARROW, const RowMask& WIDE, unsigned DOUBLES, std::size_t... INDEX>
void write_fixed_values_widened(TextChannel& channel, std::string_view row,
                                const std::vector<double>& raw, std::index_sequence<INDEX...>) {
    write_fixed_row_widened<NARROW, WIDE>(
        channel, row,
        static_cast<std::conditional_t<((DOUBLES >> INDEX) & 1u) != 0, double, float>>(
            fixed_number<DOUBLES>(raw, INDEX))...);
}

// The same values for the cursor.
std::vector<MaskValue> fixed_mask_values(const std::vector<double>& raw, std::size_t count,
                                         unsigned doubles) {
    std::vector<MaskValue> values;
    for (std::size_t i = 0; i < count; ++i) {
        float single;
        std::memcpy(&single, &raw[i], sizeof single);
        values.push_back(((doubles >> i) & 1u) != 0 ? double_value(raw[i]) : single_value(single));
    }
    return values;
}

// A row of COUNT values through FIRST, twice, then through SECOND (the
// console's mask and the report's), fixed and by the cursor.
template <const RowMask& FIRST, const RowMask& SECOND, std::size_t COUNT, unsigned DOUBLES>
void check_fixed_row_pair(const std::vector<double>& raw, int column, int width,
                          std::size_t block_size) {
    if (raw.size() < COUNT) return;
    TextChannel fixed = memory_channel_in_blocks(width, block_size);
    TextChannel by_cursor = memory_channel(width);
    // The lead puts the rows at the column and, with the blocks' size, at
    // any place of a block.
    const std::string lead(static_cast<std::size_t>(column), '-');
    write_text(fixed, lead, Separator::stay);
    write_text(by_cursor, lead, Separator::stay);
    const std::vector<MaskValue> values = fixed_mask_values(raw, COUNT, DOUBLES);
    for (const RowMask* mask : {&FIRST, &FIRST, &SECOND}) {
        if (mask == &FIRST) {
            write_fixed_values<FIRST, DOUBLES>(fixed, raw, std::make_index_sequence<COUNT>{});
        } else {
            write_fixed_values<SECOND, DOUBLES>(fixed, raw, std::make_index_sequence<COUNT>{});
        }
        NumericMask cursor;
        start_mask(cursor, mask->text);
        for (std::size_t i = 0; i < values.size(); ++i) {
            write_masked(by_cursor, cursor, values[i].value, values[i].precision,
                         i + 1 == values.size());
        }
        finish_mask(by_cursor, cursor);
        same_column("the column after a fixed row", fixed, by_cursor, raw[0]);
    }
    flush_channel(fixed);
    if (fixed.pending != by_cursor.pending) {
        differ("a fixed row", fixed.pending, by_cursor.pending, raw[0]);
    }

    // The row through FIRST on one channel, then again on another (blocks
    // of another size, another column), as the console's row goes to the
    // report.
    TextChannel one = memory_channel_in_blocks(width, block_size);
    TextChannel again = memory_channel_in_blocks(80 - width, 64 + (block_size * 7) % 2048);
    TextChannel again_by_cursor = memory_channel(80 - width);
    const std::string other_lead(static_cast<std::size_t>(column) / 2, '+');
    for (int time = 0; time < 2; ++time) {
        write_text(one, lead, Separator::stay);
        write_text(again, other_lead, Separator::stay);
        write_text(again_by_cursor, other_lead, Separator::stay);
        const std::string_view row =
            write_fixed_values<FIRST, DOUBLES>(one, raw, std::make_index_sequence<COUNT>{});
        write_fixed_values_again<FIRST, DOUBLES>(again, row, raw,
                                                 std::make_index_sequence<COUNT>{});
        NumericMask cursor;
        start_mask(cursor, FIRST.text);
        for (std::size_t i = 0; i < values.size(); ++i) {
            write_masked(again_by_cursor, cursor, values[i].value, values[i].precision,
                         i + 1 == values.size());
        }
        finish_mask(again_by_cursor, cursor);
        same_column("the column after a fixed row again", again, again_by_cursor, raw[0]);
    }
    flush_channel(again);
    if (again.pending != again_by_cursor.pending) {
        differ("a fixed row again", again.pending, again_by_cursor.pending, raw[0]);
    }
}

// A row of COUNT values through NARROW on one channel, then through WIDE on
// another made from its characters (the console's row and the report's of
// the speed mode), against the cursor through WIDE.
template <const RowMask& NARROW, const RowMask& WIDE, std::size_t COUNT, unsigned DOUBLES>
void check_widened_row(const std::vector<double>& raw, int column, int width,
                       std::size_t block_size) {
    if (raw.size() < COUNT) return;
    TextChannel narrow = memory_channel_in_blocks(80 - width, 64 + (block_size * 5) % 2048);
    TextChannel wide = memory_channel_in_blocks(width, block_size);
    TextChannel by_cursor = memory_channel(width);
    const std::string lead(static_cast<std::size_t>(column), '-');
    write_text(wide, lead, Separator::stay);
    write_text(by_cursor, lead, Separator::stay);
    const std::string_view row =
        write_fixed_values<NARROW, DOUBLES>(narrow, raw, std::make_index_sequence<COUNT>{});
    write_fixed_values_widened<NARROW, WIDE, DOUBLES>(wide, row, raw,
                                                      std::make_index_sequence<COUNT>{});
    const std::vector<MaskValue> values = fixed_mask_values(raw, COUNT, DOUBLES);
    NumericMask cursor;
    start_mask(cursor, WIDE.text);
    for (std::size_t i = 0; i < values.size(); ++i) {
        write_masked(by_cursor, cursor, values[i].value, values[i].precision,
                     i + 1 == values.size());
    }
    finish_mask(by_cursor, cursor);
    same_column("the column after a widened row", wide, by_cursor, raw[0]);
    flush_channel(wide);
    if (wide.pending != by_cursor.pending) {
        differ("a widened row", wide.pending, by_cursor.pending, raw[0]);
    }
}

// Every fixed row of the program on the input's values, at the column, on
// blocks of the size and with or without the width it picks.
void check_fixed_rows(const std::vector<double>& raw, int column, std::uint8_t block_byte,
                      bool with_width) {
    // Blocks of 64 bytes (no row fits) to about 2 KiB.
    const std::size_t block_size = 64 + static_cast<std::size_t>(block_byte) * 8;
    {
        const int width = with_width ? 80 : 0;
        check_fixed_row_pair<FIXED_CATCHMENT, FIXED_CATCHMENT, 5, 0u>(raw, column, width,
                                                                      block_size);
        check_fixed_row_pair<FIXED_CONSOLE_ITERATION, FIXED_REPORT_ITERATION, 5, 0b10010u>(
            raw, column, width, block_size);
        check_fixed_row_pair<FIXED_CONSOLE_DIAMETER, FIXED_REPORT_DIAMETER, 7, 0b10010u>(
            raw, column, width, block_size);
        check_fixed_row_pair<FIXED_SHEAR, FIXED_SHEAR, 9, 0b10u>(raw, column, width, block_size);
        check_fixed_row_pair<FIXED_SLOPE, FIXED_SLOPE, 8, 0b10000010u>(raw, column, width,
                                                                       block_size);
        check_fixed_row_pair<FIXED_SLOPE, FIXED_SHEAR, 9, 0x1FFu>(raw, column, width, block_size);
        check_fixed_row_pair<FIXED_LINE_BLOCK, FIXED_SUMMARY, 6, 0u>(raw, column, width,
                                                                     block_size);
        check_fixed_row_pair<FIXED_SUMMARY, FIXED_SUMMARY, 8, 0b10u>(raw, column, width,
                                                                     block_size);
        check_widened_row<FIXED_CONSOLE_ITERATION, FIXED_REPORT_ITERATION, 5, 0b10010u>(
            raw, column, width, block_size);
        check_widened_row<FIXED_CONSOLE_DIAMETER, FIXED_REPORT_DIAMETER, 7, 0b10010u>(
            raw, column, width, block_size);
    }
}

// The value in a field of known shape, then in `other` and in the first
// again, through one memo: each time what the quick path gives through its
// own memo, and the expansion where it decides.
void check_known_field(double value, const MaskField& field, const MaskField& other) {
    QuickFieldMemo known_memo;
    QuickFieldMemo memo;
    for (const MaskField* shape : {&field, &other, &field}) {
        char known[QUICK_FIELD_ROOM];
        char quick[QUICK_FIELD_ROOM];
        const std::string_view by_known(
            known, field_digits::render_known_field(value, *shape, known, known_memo));
        const std::string_view by_quick(quick, render_field_quick(value, *shape, quick, memo));
        if (by_known != by_quick) differ("a field of known shape", by_known, by_quick, value);
        NumberText exact;
        const std::string_view expanded = render_field_by_expansion(value, *shape, exact);
        if (!by_known.empty() && by_known != expanded) {
            differ("a field of known shape", by_known, expanded, value);
        }
    }
}

void check_quick_read_texts(const std::uint8_t* data, std::size_t size) {
    compare_reads(data, size, 3, 4u, "the channel after a text read where it was read ahead",
                  [](InputSource& quick, InputSource& full, unsigned) {
                      ScannedField by_full;
                      scan_field_in_full(full, FieldType::text, by_full);
                      std::string value = "earlier";
                      if (read_text(quick, value) == by_full.ended || value != by_full.characters) {
                          differ("a text read where the channel read it ahead", value,
                                 by_full.characters, 0);
                      }
                      return by_full.ended;
                  });
}

void check_read_ahead_answers(const std::uint8_t* data, std::size_t size) {
    const std::string answers(reinterpret_cast<const char*>(data), size);
    Channels quick;
    Channels asked;
    quick.keyboard = piped_keyboard(answers);
    asked.keyboard = piped_keyboard(answers);
    for (std::size_t n = 0; n <= size + 1; ++n) {
        const bool may_wait = answer_may_wait(asked.keyboard);
        float by_quick = 0;
        const bool taken = take_read_ahead_answer(quick, by_quick);
        ask(asked, "", true);
        float by_ask = 0;
        const bool found = read_single(asked.input, by_ask);
        if (taken) {
            if (may_wait || !found ||
                std::bit_cast<std::uint32_t>(by_ask) != std::bit_cast<std::uint32_t>(by_quick)) {
                differ("a piped answer read ahead", std::to_string(by_quick),
                       std::to_string(by_ask), by_ask);
            }
        } else {
            ask(quick, "", true);
            read_single(quick.input, by_quick);
        }
        const InputChannel& q = quick.keyboard.piped;
        const InputChannel& a = asked.keyboard.piped;
        if (!same_place(q, a) || quick.input.kind != asked.input.kind ||
            (quick.input.channel == &q) != (asked.input.channel == &a) ||
            quick.input.answer_line != asked.input.answer_line ||
            quick.input.answer_position != asked.input.answer_position) {
            differ("the channel or the source after a piped answer read ahead",
                   std::to_string(q.position), std::to_string(a.position), by_ask);
        }
        if (!found) break;
    }
}

void check_summary_rows(const std::uint8_t* data, std::size_t size) {
    // Lines of a label (any bytes, at times long) and values from the input.
    LineStorage storage;
    std::size_t at = 1;
    const std::size_t lines = 1 + data[0] % 5;
    for (std::size_t line = 0; line < lines && at < size; ++line) {
        LineRecord record;
        const std::size_t label = data[at++] % 24;
        record.label.assign(reinterpret_cast<const char*>(data) + at, std::min(label, size - at));
        if (label == 23) record.label.append(200, 'L');
        at += record.label.size();
        record.length_m = single_at(data, size, at);
        LineResult result;
        result.total_surface_ha = single_at(data, size, at + 2);
        result.diameter_m = single_at(data, size, at + 4);
        result.fill_ratio = single_at(data, size, at + 6);
        result.speed_ms = single_at(data, size, at + 8);
        result.flow_ls = single_at(data, size, at + 10);
        result.slope = single_at(data, size, at + 12);
        result.shear_stress = single_at(data, size, at + 14);
        at += 8;
        storage.records.push_back(record);
        storage.results.push_back(result);
    }
    const int width = data[size - 1] % 3 == 0 ? 0 : 20 + data[size - 1] % 100;
    const std::size_t block = 1 + (data[size / 2] % 4 == 0 ? OUTPUT_BLOCK_SIZE : data[size / 2]);
    TextChannel exact_report = memory_channel();
    TextChannel exact_console = memory_channel(width);
    TextChannel quick_report = memory_channel_in_blocks(0, block);
    TextChannel quick_console = data[0] % 2 == 0
                                    ? memory_channel(width)
                                    : memory_channel_in_blocks(width, 1 + data[size / 3]);
    // The rows begin where the channels stand: at any column.
    const std::string before(data[size / 3] % 90, '-');
    for (TextChannel* channel : {&exact_report, &exact_console, &quick_report, &quick_console}) {
        write_text(*channel, before, Separator::stay);
    }
    write_summary_rows(exact_report, exact_console, storage);
    write_summary_rows(quick_report, quick_console, storage);
    flush_channel(quick_report);
    flush_channel(quick_console);
    same_bytes("the report's rows of the final summary", quick_report, exact_report);
    same_bytes("the console's rows of the final summary", quick_console, exact_console);
    same_column("the console after the rows of the final summary", quick_console, exact_console);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0) check_scan(data, size);
    if (size > 0) check_quick_scan(data, size);
    check_quick_decimal(data, size);
    if (size > 0) check_blocks(data, size);
    check_fixed_runs(data, size);
    check_item_writers(data, size);
    if (size > 0) check_nearest_row(data, size);
    if (size > 0) check_quick_reads(data, size);
    check_line_index(data, size);
    check_read_ahead_answers(data, size);
    if (size > 0) check_quick_read_texts(data, size);
    if (size > 0) check_summary_rows(data, size);
    check_kept_singles(data, size);
    check_item_rows(data, size);
    if (size < 4 + sizeof(double)) return 0;
    const std::size_t choice = data[0];
    const unsigned doubles = data[1];
    const int column = data[3] % 100;

    std::vector<MaskValue> values;
    std::vector<double> raw;
    for (std::size_t at = 4; at + sizeof(double) <= size && raw.size() < 9; at += sizeof(double)) {
        double value;
        std::memcpy(&value, data + at, sizeof value);
        raw.push_back(value);
        float single;
        std::memcpy(&single, data + at, sizeof single);
        if ((doubles >> (values.size() % 8)) & 1u) {
            values.push_back(double_value(value));
        } else {
            values.push_back(single_value(single));
        }
        check_free_format(single);
        float other;
        std::memcpy(&other, data + at + sizeof single, sizeof other);
        check_free_format(other);
    }

    std::vector<MaskField> fields;
    std::string_view mask;
    std::string shaped;
    if (choice < MASK_COUNT) {
        mask = MASKS[choice];
        fields = fields_of(mask);
    } else {
        // Any field shape up to 24 positions and 24 decimals.
        MaskField field{1 + data[1] % 24, data[2] % 25, (data[2] & 0x80) != 0};
        if (!field.has_point) field.decimals = 0;
        fields.push_back(field);
        shaped = std::string(static_cast<std::size_t>(field.integer_positions), '#');
        if (field.has_point) {
            shaped += '.';
            shaped += std::string(static_cast<std::size_t>(field.decimals), '#');
        }
        shaped += ' ';
        mask = shaped;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const MaskField& field = fields[i % fields.size()];
        check_field(raw[i], field);
        check_field(values[i].value, field);
        check_field(-values[i].value, field);
        // Another width (and at times other decimals) for the memo.
        MaskField other = field;
        other.integer_positions = 1 + (data[2] + static_cast<int>(i)) % 20;
        if ((data[3] & 0x80) != 0) other.decimals = (data[1] >> 4) % 8;
        if (!other.has_point) other.decimals = 0;
        check_memo(values[i].value, field, other);
        check_known_field(values[i].value, field, other);
        check_known_field(raw[i], other, field);
        check_digit_layouts(values[i].value, data + 4, std::min<std::size_t>(size - 4, 12));
        check_digit_layouts(raw[i], data + 4 + i * sizeof(double), sizeof(double));
        if (i < 3) check_kept_widths(values[i].value, data[4 + i * sizeof(double)]);
        check_free_format_in_range(data + 4 + i * sizeof(double));
    }
    // The other mask: one of the program's, chosen by byte 2.
    const std::string_view other_mask = MASKS[data[2] % MASK_COUNT];
    check_row(mask, other_mask, values, column, 0);
    check_row(mask, other_mask, values, column, 80);
    check_fixed_rows(raw, column, data[2], (data[3] & 0x80) != 0);
    return 0;
}
