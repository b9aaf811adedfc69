// Numeric masks: rows of numbers written through a text of "#", "." and
// blanks, each field right-aligned with a fixed number of decimals.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

#include "text/field_digits.h"
#include "text/field_renderer.h"
#include "text/free_format.h"
#include "text/text_channel.h"

namespace stormsewer {

enum class Precision { single, double_precision };

struct NumericMask {
    std::string_view text;
    std::size_t position = 0;
    bool in_use = false;
};

void start_mask(NumericMask& mask, std::string_view text);
void write_masked(TextChannel& channel, NumericMask& mask, double value, Precision precision,
                  bool last);
void finish_mask(TextChannel& channel, NumericMask& mask);

// One value of a masked row.
struct MaskValue {
    double value;
    Precision precision;
};
inline MaskValue single_value(float value) { return {value, Precision::single}; }
inline MaskValue double_value(double value) { return {value, Precision::double_precision}; }

// A whole masked row: start_mask, every value (the last one ends the line),
// finish_mask.
void write_masked_row(TextChannel& channel, std::string_view mask,
                      std::initializer_list<MaskValue> values);
void write_masked_row(TextChannel& channel, std::string_view mask,
                      std::span<const MaskValue> values);

// How the cursor reads a mask: a field starts at a "#", or at a "." just
// before one, and runs over "#" and one ".".
constexpr bool starts_mask_field(std::string_view text, std::size_t position) {
    if (text[position] == '#') return true;
    return text[position] == '.' && position + 1 < text.size() && text[position + 1] == '#';
}

// Position of the next field at or after `position`, or the end of the text.
constexpr std::size_t next_mask_field(std::string_view text, std::size_t position) {
    while (position < text.size() && !starts_mask_field(text, position)) ++position;
    return position;
}

// Reads the field that starts at `position` and moves past it.
constexpr MaskField read_mask_field(std::string_view text, std::size_t& position) {
    MaskField field;
    std::size_t at = position;  // a local, so the loop stays in registers
    for (; at < text.size(); ++at) {
        const char character = text[at];
        if (character == '#') {
            ++(field.has_point ? field.decimals : field.integer_positions);
        } else if (character == '.' && !field.has_point) {
            field.has_point = true;
        } else {
            break;
        }
    }
    position = at;
    return field;
}

// The masks of the program's rows, read when the program is built: the
// literal text before the first field, each field and the literal text
// after it. A row written through one goes straight into the channel's
// block, each field placed by code made for its width and decimals.
inline constexpr std::size_t MAX_FIXED_ROW_FIELDS = 16;

struct RowMask {
    std::string_view text;
    std::size_t lead = 0;  // the literal text before the first field
    std::size_t count = 0;
    MaskField fields[MAX_FIXED_ROW_FIELDS] = {};
    std::size_t after_start[MAX_FIXED_ROW_FIELDS] = {};
    std::size_t after_size[MAX_FIXED_ROW_FIELDS] = {};
    // Room in the block a row may take with all the stores of fixed size
    // of its fields, and its line end.
    std::size_t room = 0;
};

consteval RowMask row_mask(std::string_view text) {
    RowMask mask;
    mask.text = text;
    std::size_t position = next_mask_field(text, 0);
    mask.lead = position;
    mask.room = position + LINE_END.size();
    while (position < text.size()) {
        if (mask.count == MAX_FIXED_ROW_FIELDS) throw "a row mask has too many fields";
        const MaskField field = read_mask_field(text, position);
        const std::size_t next = next_mask_field(text, position);
        mask.fields[mask.count] = field;
        mask.after_start[mask.count] = position;
        mask.after_size[mask.count] = next - position;
        // A field is at most four positions wider than its mask ("%"
        // forms); the quick path may store up to QUICK_FIELD_ROOM bytes.
        mask.room += static_cast<std::size_t>(field_width(field)) + 4 + (next - position);
        ++mask.count;
        position = next;
    }
    for (const char character : text) {
        if (character == '\r' || character == '\n') throw "a row mask holds a line break";
    }
    if (mask.count == 0) throw "a row mask has no field";
    mask.room += QUICK_FIELD_ROOM;
    return mask;
}

namespace row_detail {

// One field of a fixed row and the literal text after it, at `at`, which
// moves past them: false where the quick path leaves the value to the
// cursor.
template <const RowMask& MASK, std::size_t INDEX>
[[gnu::always_inline]] inline bool put_field(char*& at, double value) {
    static constexpr MaskField field = MASK.fields[INDEX];
    const std::size_t length = field_digits::render_known_field(value, field, at);
    if (length == 0) return false;
    at += length;
    constexpr std::size_t after = MASK.after_size[INDEX];
    if constexpr (after != 0) std::memcpy(at, MASK.text.data() + MASK.after_start[INDEX], after);
    at += after;
    return true;
}

}  // namespace row_detail

// The numbers of a row through a fixed mask: a single shows as a single, a
// double as a double.
template <typename Number>
concept RowNumber = std::same_as<Number, float> || std::same_as<Number, double>;

inline MaskValue mask_value(float value) { return single_value(value); }
inline MaskValue mask_value(double value) { return double_value(value); }

// A whole row through a mask read when the program is built, straight into
// the channel's block: the same bytes and column as write_masked_row, with
// up to one value for each field (the row ends after its last value). The
// row's characters in the block, before its line end; nothing, with nothing
// written, where the block has no room for the row or the quick path does
// not place a value.
template <const RowMask& MASK, RowNumber... Numbers>
std::string_view put_fixed_row(TextChannel& channel, Numbers... values) {
    constexpr std::size_t COUNT = sizeof...(Numbers);
    static_assert(COUNT >= 1 && COUNT <= MASK.count, "one value for each field at most");
    const std::size_t used = channel.block_used;
    if (!channel.is_open() || channel.block.size() - used <= MASK.room) return {};
    char* const start = channel.block.data() + used;
    char* at = start;
    if constexpr (MASK.lead != 0) {
        std::memcpy(at, MASK.text.data(), MASK.lead);
        at += MASK.lead;
    }
    const bool placed = [&]<std::size_t... INDEX>(std::index_sequence<INDEX...>) {
        return (row_detail::put_field<MASK, INDEX>(at, static_cast<double>(values)) && ...);
    }
    (std::make_index_sequence<COUNT>{});
    if (!placed) return {};
    const auto length = static_cast<std::size_t>(at - start);
    std::memcpy(at, LINE_END.data(), LINE_END.size());
    channel.block_used = used + length + LINE_END.size();
    channel.column = 0;
    return {start, length};
}

// The row straight into the block where it can, through write_masked_row
// where not. Gives back the characters put_fixed_row gave, which stay as
// they are until the channel is written again: the same row for another
// channel (they depend on nothing but the mask and the values).
template <const RowMask& MASK, RowNumber... Numbers>
std::string_view write_fixed_row(TextChannel& channel, Numbers... values) {
    if (!channel.is_open()) return {};
    const std::string_view row = put_fixed_row<MASK>(channel, values...);
    if (row.empty()) {
        const MaskValue mask_values[] = {mask_value(values)...};
        write_masked_row(channel, MASK.text, std::span<const MaskValue>(mask_values));
    }
    return row;
}

// The row that write_fixed_row wrote on one channel, on another: the
// characters it gave back, with the line end, or, where it gave none, the
// row written afresh.
template <const RowMask& MASK, RowNumber... Numbers>
void write_fixed_row_again(TextChannel& channel, std::string_view row, Numbers... values) {
    if (!row.empty()) {
        write_text(channel, row, Separator::end);
        return;
    }
    write_fixed_row<MASK>(channel, values...);
}

namespace row_detail {

inline constexpr char EIGHT_BLANKS[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

constexpr std::size_t field_room(const MaskField& field) {
    return static_cast<std::size_t>(field_width(field));
}

// The length of a row of the first `count` fields of MASK where every value
// fits its field (a "%" form is always wider than its field).
constexpr std::size_t fitting_length(const RowMask& mask, std::size_t count) {
    std::size_t length = mask.lead;
    for (std::size_t i = 0; i < count; ++i)
        length += field_room(mask.fields[i]) + mask.after_size[i];
    return length;
}

// Whether every row through WIDE is the row through NARROW of the same
// values with blanks put before its fields: the same literal texts and, field
// by field, the same decimals and at least as many integer positions. A value
// that fits a field with a blank to spare is written the same in any field
// of its decimals that is wider: more blanks before the same characters
// (the lone "0" before the point needs no more room than that blank).
consteval bool widens(const RowMask& narrow, const RowMask& wide) {
    if (narrow.count != wide.count ||
        narrow.text.substr(0, narrow.lead) != wide.text.substr(0, wide.lead)) {
        return false;
    }
    for (std::size_t i = 0; i < narrow.count; ++i) {
        const MaskField& n = narrow.fields[i];
        const MaskField& w = wide.fields[i];
        if (n.decimals != w.decimals || n.has_point != w.has_point ||
            n.integer_positions > w.integer_positions ||
            narrow.text.substr(narrow.after_start[i], narrow.after_size[i]) !=
                wide.text.substr(wide.after_start[i], wide.after_size[i])) {
            return false;
        }
    }
    return true;
}

// The row through WIDE made from the characters `narrow` of the row through
// NARROW, straight into the block: false, with nothing written, where the
// narrow row holds a value that does not fit its field with a blank to spare
// or the block has no room.
template <const RowMask& NARROW, const RowMask& WIDE, std::size_t COUNT>
bool put_widened_row(TextChannel& channel, std::string_view narrow) {
    if (narrow.size() != fitting_length(NARROW, COUNT)) return false;
    const std::size_t used = channel.block_used;
    if (!channel.is_open() || channel.block.size() - used <= WIDE.room) return false;
    char* const start = channel.block.data() + used;
    char* at = start;
    const char* from = narrow.data();
    if constexpr (NARROW.lead != 0) {
        std::memcpy(at, from, NARROW.lead);
        at += NARROW.lead;
        from += NARROW.lead;
    }
    const bool widened = [&]<std::size_t... INDEX>(std::index_sequence<INDEX...>) {
        const auto widen = [&](auto index) {
            constexpr std::size_t i = decltype(index)::value;
            constexpr std::size_t narrow_width = field_room(NARROW.fields[i]);
            constexpr std::size_t blanks = field_room(WIDE.fields[i]) - narrow_width;
            constexpr std::size_t copied = narrow_width + NARROW.after_size[i];
            if (*from != ' ') return false;
            // A few blanks go in as one word; the copy after covers what
            // the word put past them.
            if constexpr (blanks <= sizeof EIGHT_BLANKS) {
                std::memcpy(at, EIGHT_BLANKS, sizeof EIGHT_BLANKS);
            } else {
                std::memset(at, ' ', blanks);
            }
            std::memcpy(at + blanks, from, copied);
            at += blanks + copied;
            from += copied;
            return true;
        };
        return (widen(std::integral_constant<std::size_t, INDEX>{}) && ...);
    }
    (std::make_index_sequence<COUNT>{});
    if (!widened) return false;
    std::memcpy(at, LINE_END.data(), LINE_END.size());
    channel.block_used = used + static_cast<std::size_t>(at - start) + LINE_END.size();
    channel.column = 0;
    return true;
}

}  // namespace row_detail

// The row through WIDE of the values that write_fixed_row wrote through
// NARROW on another channel, whose characters it gave back: made from those
// characters where every value fit its narrow field with a blank to spare,
// written afresh where not (or where none were given back).
template <const RowMask& NARROW, const RowMask& WIDE, RowNumber... Numbers>
void write_fixed_row_widened(TextChannel& channel, std::string_view narrow, Numbers... values) {
    static_assert(row_detail::widens(NARROW, WIDE), "a mask that does not widen the other");
    if (!narrow.empty() &&
        row_detail::put_widened_row<NARROW, WIDE, sizeof...(Numbers)>(channel, narrow)) {
        return;
    }
    write_fixed_row<WIDE>(channel, values...);
}

}  // namespace stormsewer
