// The mask cursor: walks a numeric mask over a channel, the literal text
// between the fields written as it stands and each value rendered in its
// field.
#include "text/numeric_mask.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "text/byte_copy.h"
#include "text/free_format.h"

namespace stormsewer {

namespace {

std::size_t next_field(std::string_view text, std::size_t position) {
    return next_mask_field(text, position);
}

MaskField read_field(std::string_view text, std::size_t& position) {
    return read_mask_field(text, position);
}

// The literal text from the mask's position up to the next field (or the
// end); the position moves there.
std::string_view take_literal(NumericMask& mask) {
    std::size_t start = mask.position;
    mask.position = next_field(mask.text, start);
    return mask.text.substr(start, mask.position - start);
}

// Writes the literal text from the mask's position up to the next field (or
// the end) and moves the position there.
void write_literal(TextChannel& channel, NumericMask& mask) {
    write_chars(channel, take_literal(mask));
}

bool holds_line_break(std::string_view text) {
    for (char character : text) {
        if (character == '\r' || character == '\n') return true;
    }
    return false;
}

// A mask read once for a whole row: the literal text before its first
// field, and each field with the literal text that follows it up to the next
// field or the end of the mask.
constexpr std::size_t MAX_ROW_FIELDS = 16;  // the program's masks have at most 9

constexpr std::size_t SHORT_LITERAL = 16;

struct CompiledMask {
    std::string_view lead;
    MaskField fields[MAX_ROW_FIELDS];
    std::string_view after[MAX_ROW_FIELDS];
    // The literal text after each field once more, where it is this short
    // (mostly a blank, or nothing), in a block of fixed size that goes into
    // the row in one move.
    char short_after[MAX_ROW_FIELDS][SHORT_LITERAL];
    std::size_t count = 0;
};

// False where the row is left to the cursor: a mask without a field, with
// more fields than the table holds, or with a line break in its literal
// text (which moves the column otherwise than a row's pieces do).
bool compile_mask(std::string_view text, CompiledMask& compiled) {
    std::size_t position = next_field(text, 0);
    compiled.lead = text.substr(0, position);
    if (holds_line_break(compiled.lead)) return false;
    while (position < text.size()) {
        if (compiled.count == MAX_ROW_FIELDS) return false;
        const MaskField field = read_field(text, position);
        const std::size_t next = next_field(text, position);
        const std::string_view after = text.substr(position, next - position);
        if (holds_line_break(after)) return false;
        compiled.fields[compiled.count] = field;
        compiled.after[compiled.count] = after;
        std::memset(compiled.short_after[compiled.count], 0, SHORT_LITERAL);
        std::memcpy(compiled.short_after[compiled.count], after.data(),
                    std::min(after.size(), SHORT_LITERAL));
        ++compiled.count;
        position = next;
    }
    return compiled.count > 0;
}

// A rendered row: the bytes of a whole masked line but its line end.
constexpr std::size_t ROW_BYTES = 1024;
constexpr std::size_t MAX_ROW_VALUES = 16;

struct RenderedRow {
    const CompiledMask* mask = nullptr;  // nullptr: nothing kept
    std::size_t count = 0;
    MaskValue values[MAX_ROW_VALUES] = {};
    char bytes[ROW_BYTES];
    std::size_t size = 0;
};

bool same_value(const MaskValue& a, const MaskValue& b) {
    return a.precision == b.precision &&
           std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value);
}

// True when `row` holds exactly these values through this mask.
bool holds_row(const RenderedRow& row, const CompiledMask& mask,
               std::span<const MaskValue> values) {
    if (row.mask != &mask || row.count != values.size()) return false;
    std::size_t index = 0;
    for (const MaskValue& entry : values) {
        if (!same_value(row.values[index++], entry)) return false;
    }
    return true;
}

// Renders the row as the cursor would write it: the literal text before the
// first field at the start and at every wrap, then each field and the
// literal text after it (the line end is the writer's). False, with `row` left empty,
// when it does not fit (values of hundreds of digits; the cursor writes
// those).
// `memos` hold, for each place in the row, what the quick path wrote there
// last: the console and the report mostly get the same values one after
// the other, through masks whose fields differ only in width.
bool render_row(const CompiledMask& mask, std::span<const MaskValue> values, RenderedRow& row,
                QuickFieldMemo* memos) {
    row.mask = nullptr;
    if (values.size() > MAX_ROW_VALUES) return false;
    std::size_t size = 0;
    auto put = [&](std::string_view piece) {
        if (size + piece.size() > ROW_BYTES) return false;
        copy_bytes(row.bytes + size, piece.data(), piece.size());
        size += piece.size();
        return true;
    };
    std::size_t index = 0;
    std::size_t count = 0;
    for (const MaskValue& entry : values) {
        if (index == 0 && !put(mask.lead)) return false;
        const double value = entry.precision == Precision::single
                                 ? static_cast<double>(static_cast<float>(entry.value))
                                 : entry.value;
        const MaskField& field = mask.fields[index];
        std::size_t quick = 0;
        if (size + QUICK_FIELD_ROOM <= ROW_BYTES) {
            quick = render_field_quick(value, field, row.bytes + size, memos[count]);
        }
        if (quick != 0) {
            size += quick;
        } else {
            NumberText rendered;
            if (!put(render_field(value, field, rendered))) return false;
        }
        const std::string_view after = mask.after[index];
        if (after.size() <= SHORT_LITERAL && size + SHORT_LITERAL <= ROW_BYTES) {
            std::memcpy(row.bytes + size, mask.short_after[index], SHORT_LITERAL);
            size += after.size();
        } else if (!put(after)) {
            return false;
        }
        if (++index == mask.count) index = 0;
        row.values[count++] = entry;
    }
    row.mask = &mask;
    row.count = count;
    row.size = size;
    return true;
}

// The program writes its rows through a handful of constant masks: each is
// read once and kept, found again by where its text lies and what it holds.
// The last row rendered is kept too: the console and the report mostly get
// the same row one after the other.
constexpr std::size_t KEPT_MASKS = 16;

struct KeptMask {
    std::string text;  // a copy, to tell a different text at the same place
    const char* where = nullptr;
    CompiledMask compiled;
    bool usable = false;
};

struct MaskMemory {
    std::array<KeptMask, KEPT_MASKS> kept;
    std::size_t next_slot = 0;
    RenderedRow last;
};

// The memos of the quick fields, for the rows of both ways; plain data, set
// up before the program starts.
static_assert(MAX_ROW_VALUES == MAX_FIXED_ROW_FIELDS);
constinit QuickFieldMemo quick_field_memos[MAX_ROW_VALUES] = {};

MaskMemory& mask_memory() {
    static MaskMemory memory;
    return memory;
}

// The compiled form of the mask, or nullptr where the cursor writes the row.
const CompiledMask* kept_mask(MaskMemory& memory, std::string_view text) {
    for (KeptMask& entry : memory.kept) {
        if (entry.where == text.data() && entry.text == text) {
            return entry.usable ? &entry.compiled : nullptr;
        }
    }
    KeptMask& entry = memory.kept[memory.next_slot];
    memory.next_slot = (memory.next_slot + 1) % KEPT_MASKS;
    // A row kept through the mask this slot held is forgotten with it.
    if (memory.last.mask == &entry.compiled) memory.last.mask = nullptr;
    entry.text.assign(text);
    entry.where = text.data();
    entry.compiled = CompiledMask{};
    entry.usable = compile_mask(entry.text, entry.compiled);
    return entry.usable ? &entry.compiled : nullptr;
}

void write_row_by_cursor(TextChannel& channel, std::string_view mask,
                         std::span<const MaskValue> values) {
    NumericMask in_use;
    start_mask(in_use, mask);
    std::size_t remaining = values.size();
    for (const MaskValue& entry : values) {
        write_masked(channel, in_use, entry.value, entry.precision, --remaining == 0);
    }
    finish_mask(channel, in_use);
}

}  // namespace

void start_mask(NumericMask& mask, std::string_view text) {
    mask.text = text;
    mask.position = 0;
    mask.in_use = true;
}

void write_masked(TextChannel& channel, NumericMask& mask, double value, Precision precision,
                  bool last) {
    if (precision == Precision::single) value = static_cast<float>(value);
    NumberText rendered;
    if (!mask.in_use || next_field(mask.text, 0) == mask.text.size()) {
        // No mask, or a mask without a field: the value in free format, after
        // the mask's text, so that nothing is lost.
        if (mask.in_use) write_chars(channel, mask.text);
        write_chars(channel, precision == Precision::single
                                 ? free_format_single(static_cast<float>(value), rendered)
                                 : free_format_double(value, rendered));
    } else {
        if (mask.position >= mask.text.size()) mask.position = 0;
        const std::string_view before = take_literal(mask);
        MaskField field = read_field(mask.text, mask.position);
        const std::string_view number = render_field(value, field, rendered);
        const std::string_view after = take_literal(mask);
        write_chars(channel, before);
        write_unbroken_chars(channel, number);
        write_chars(channel, after);
    }
    if (last) {
        write_chars(channel, LINE_END);
        mask = NumericMask{};
    }
}

void finish_mask(TextChannel& channel, NumericMask& mask) {
    if (mask.in_use) write_literal(channel, mask);
    mask = NumericMask{};
}

QuickFieldMemo* row_detail::row_memos() { return quick_field_memos; }

void write_masked_row(TextChannel& channel, std::string_view mask,
                      std::initializer_list<MaskValue> values) {
    write_masked_row(channel, mask, std::span<const MaskValue>(values.begin(), values.size()));
}

void write_masked_row(TextChannel& channel, std::string_view mask,
                      std::span<const MaskValue> values) {
    if (!channel.is_open()) return;
    MaskMemory& memory = mask_memory();
    const CompiledMask* compiled = values.size() == 0 ? nullptr : kept_mask(memory, mask);
    RenderedRow& row = memory.last;
    if (compiled == nullptr || (!holds_row(row, *compiled, values) &&
                                !render_row(*compiled, values, row, quick_field_memos))) {
        write_row_by_cursor(channel, mask, values);
        return;
    }
    // The row holds no line break of its own: the line end that follows it
    // sets the column to 0, as the cursor's pieces would.
    write_text(channel, std::string_view(row.bytes, row.size), Separator::end);
}

}  // namespace stormsewer
