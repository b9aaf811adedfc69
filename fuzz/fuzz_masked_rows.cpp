// Fuzz target: rows of numbers through the program's masks by the quick
// path against the mask cursor and the decimal expansion (render_field). It
// fails on the first difference.
//
// - A field by the quick integer path (render_known_field, where it
//   decides), in the field or its "%" form, against the expansion: fields
//   of the program's masks, of any shape up to 24 positions and 24
//   decimals, of 1 to 20 positions and 0 to 10 decimals in an order the
//   input picks, and of every width the quick path takes, from none to past
//   its widest and back.
// - Rows through the program's masks read when it is built (write_fixed_row,
//   straight into a channel's block), the singles and doubles where the
//   program has them, twice and then through the other channel's mask; the
//   characters of one row copied to another channel (write_fixed_row_again);
//   the report's row of the speed mode made from the console's characters
//   (write_fixed_row_widened): against the mask cursor, on channels of
//   blocks of any size that start at any column.
// - The rows of the final summary, the console taking each row as the
//   report's block took it, against each channel writing its own (a report
//   without a block): any labels and values, blocks and console widths.
//
// Input layout: byte 0 chooses the mask (and, past the program's masks, a
// field shape from bytes 1 and 2); byte 1 also says which values are
// doubles; byte 3 the column the channels start at; the rest are the values,
// 8 bytes each, read both as a double and as two singles.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "fuzz_compare.h"
#include "input/line_storage.h"
#include "program_masks.h"
#include "report/final_summary.h"
#include "text/field_digits.h"
#include "text/field_renderer.h"
#include "text/numeric_mask.h"
#include "text/text_channel.h"

namespace {

using namespace stormsewer;
using fuzzing::differ;
using fuzzing::same_bytes;
using fuzzing::same_column;
using fuzzing::single_at;

constexpr const std::string_view* MASKS = fuzzing::PROGRAM_MASKS;
constexpr std::size_t MASK_COUNT = fuzzing::PROGRAM_MASK_COUNT;

// The quick path's characters, where it decides, against the expansion.
void check_field(double value, const MaskField& field, const char* what = "a quick field") {
    char quick[QUICK_FIELD_ROOM];
    const std::size_t length = field_digits::render_known_field(value, field, quick);
    NumberText exact;
    const std::string_view expanded = render_field(value, field, exact);
    if (length != 0 && std::string_view(quick, length) != expanded) {
        differ(what, std::string_view(quick, length), expanded, value);
    }
}

// The digit words of the quick path: the value in fields of 1 to 20
// positions and 0 to 10 decimals in an order the input picks.
void check_digit_layouts(double value, const std::uint8_t* order, std::size_t count) {
    for (std::size_t at = 0; at < count; ++at) {
        const MaskField field{1 + order[at] % 20, (order[at] >> 5) % 11, (order[at] & 0x80) == 0};
        const MaskField shape =
            field.has_point ? field : MaskField{field.integer_positions, 0, false};
        check_field(value, shape, "a field of digit words");
    }
}

// A value's integer positions (one word of characters, sign and lone "0"
// in place) in every width the quick path takes, from none to past its
// widest and back, with the decimals the input picks.
void check_widths(double value, std::uint8_t shape_byte) {
    const bool has_point = (shape_byte & 0x80) == 0;
    const int decimals = has_point ? shape_byte % 10 : 0;
    // Every third width, the input picking which.
    for (int step = (shape_byte >> 4) % 3; step <= 2 * 42; step += 3) {
        const int positions = step <= 42 ? step : 2 * 42 - step;
        check_field(value, MaskField{positions, decimals, has_point}, "a field of a width");
    }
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
        // The exact path: the mask cursor, value by value.
        write_masked_row(by_cursor, mask->text, values);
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
        // The exact path: the mask cursor, value by value.
        write_masked_row(again_by_cursor, FIRST.text, values);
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
    // The exact path: the mask cursor, value by value.
    write_masked_row(by_cursor, WIDE.text, values);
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
        storage.records.add(record);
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
    if (size > 0) check_summary_rows(data, size);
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
    }

    std::vector<MaskField> fields;
    if (choice < MASK_COUNT) {
        fields = fields_of(MASKS[choice]);
    } else {
        // Any field shape up to 24 positions and 24 decimals.
        MaskField field{1 + data[1] % 24, data[2] % 25, (data[2] & 0x80) != 0};
        if (!field.has_point) field.decimals = 0;
        fields.push_back(field);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const MaskField& field = fields[i % fields.size()];
        check_field(raw[i], field);
        check_field(values[i].value, field);
        check_field(-values[i].value, field);
        check_digit_layouts(values[i].value, data + 4, std::min<std::size_t>(size - 4, 12));
        check_digit_layouts(raw[i], data + 4 + i * sizeof(double), sizeof(double));
        if (i < 3) check_widths(values[i].value, data[4 + i * sizeof(double)]);
    }
    check_fixed_rows(raw, column, data[2], (data[3] & 0x80) != 0);
    return 0;
}
