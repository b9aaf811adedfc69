// Output channels. The column counts bytes since the last CR or LF; on the
// console it wraps at the console's width as the console's own lines do.
#include "text/text_channel.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text/byte_copy.h"
#include "text/console.h"
#include "text/free_format.h"

namespace stormsewer {

namespace {

// The report and the console go out in blocks of OUTPUT_BLOCK_SIZE, and
// whenever the program is about to wait (see the keyboard's flush policy):
// few, large writes.

constexpr const char* STANDARD_OUTPUT_NAME = "standard output";

std::string errno_text() { return errno != 0 ? std::strerror(errno) : "write error"; }

// Hands the gathered bytes to the destination; every write is checked.
void hand_on(TextChannel& channel, std::string_view bytes) {
    if (bytes.empty()) return;
    if (channel.destination == TextChannel::Destination::memory) {
        channel.pending.append(bytes);
        return;
    }
    std::string reason;
    if (!write_to_destination(channel.destination, channel.file, bytes, reason)) {
        fail_channel(channel, std::move(reason));
    }
}

void hand_on_block(TextChannel& channel) {
    const std::size_t used = channel.block_used;
    channel.block_used = 0;
    hand_on(channel, std::string_view(channel.block.data(), used));
}

void advance_column(TextChannel& channel, std::size_t count) {
    channel.column = column_after(channel.column, channel.width, count);
}

// Whether the characters hold a CR or an LF, eight at a time (the last
// eight overlapping the ones before when the count is no multiple of 8).
bool holds_line_break(std::string_view characters) {
    const char* const data = characters.data();
    const std::size_t size = characters.size();
    if (size < 8) {
        if (size >= 4) {
            // Two words of four, overlapping, joined into one of eight.
            std::uint32_t head;
            std::uint32_t tail;
            std::memcpy(&head, data, 4);
            std::memcpy(&tail, data + size - 4, 4);
            return has_line_break((std::uint64_t{head} << 32) | tail);
        }
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == '\r' || data[i] == '\n') return true;
        }
        return false;
    }
    for (std::size_t at = 0; at + 8 < size; at += 8) {
        if (has_line_break(load_word(data + at))) return true;
    }
    return has_line_break(load_word(data + size - 8));
}

// The column after characters that hold a CR or an LF: the bytes after the
// last one, searched from the end.
[[gnu::noinline]] void column_after_break(TextChannel& channel, std::string_view characters) {
    std::size_t after_break = characters.size();
    while (characters[after_break - 1] != '\r' && characters[after_break - 1] != '\n') {
        --after_break;
    }
    channel.column = 0;
    advance_column(channel, characters.size() - after_break);
}

void update_column(TextChannel& channel, std::string_view characters) {
    if (holds_line_break(characters)) {
        column_after_break(channel, characters);  // the rare text with a line break
    } else {
        advance_column(channel, characters.size());
    }
}

// Copies the characters as copy_bytes does and tells whether they hold a CR
// or an LF, looked for in the very words the copy moves.
inline bool copy_bytes_finding_break(char* to, const char* from, std::size_t count) {
    if (count > 16) {
        std::memcpy(to, from, count);
        return holds_line_break(std::string_view(from, count));
    }
    return copy_short_bytes_finding_break(to, from, count);
}

// Hands the characters to the channel's destination; false when the channel
// is not open and they are dropped.
bool put_chars(TextChannel& channel, std::string_view characters) {
    if (channel.destination == TextChannel::Destination::none) {
        return false;  // not open: the write is dropped without a word
    }
    if (channel.block.empty()) {  // a channel made without its block
        hand_on(channel, characters);
        return true;
    }
    // Every block goes on full: what does not fit begins the next one.
    while (characters.size() >= channel.block.size() - channel.block_used) {
        const std::size_t room = channel.block.size() - channel.block_used;
        std::memcpy(channel.block.data() + channel.block_used, characters.data(), room);
        channel.block_used += room;
        characters.remove_prefix(room);
        hand_on_block(channel);
    }
    copy_bytes(channel.block.data() + channel.block_used, characters.data(), characters.size());
    channel.block_used += characters.size();
    return true;
}

}  // namespace

// A failed write leaves the channel not open, so that stopping the run
// (which closes its channels) does not fail a second time.
void fail_channel(TextChannel& channel, std::string reason) {
    if (channel.file != nullptr) std::fclose(channel.file);
    channel.file = nullptr;
    channel.block_used = 0;
    channel.destination = TextChannel::Destination::none;
    throw WriteFailed{channel.name, std::move(reason)};
}

bool write_to_destination(TextChannel::Destination destination, std::FILE* file,
                          std::string_view bytes, std::string& reason) {
    if (destination == TextChannel::Destination::console) {
        return console::write_stdout(bytes, reason);
    }
    if (destination == TextChannel::Destination::file) {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            reason = errno_text();
            return false;
        }
    }
    return true;
}

TextChannel console_channel() {
    TextChannel channel;
    channel.destination = TextChannel::Destination::console;
    channel.width = console::width();
    channel.terminal = console::stdout_is_terminal();
    channel.name = STANDARD_OUTPUT_NAME;
    channel.block.resize(OUTPUT_BLOCK_SIZE);
    return channel;
}

TextChannel memory_channel(int width) {
    TextChannel channel;
    channel.destination = TextChannel::Destination::memory;
    channel.width = width;
    return channel;
}

TextChannel memory_channel_in_blocks(int width, std::size_t block_size) {
    TextChannel channel = memory_channel(width);
    channel.block.resize(block_size);
    return channel;
}

void open_output(TextChannel& channel, const std::string& name) {
    close_channel(channel);
    channel = TextChannel{};
    channel.name = name;
    // A new file, never one written through; binary mode: the bytes, CR LF
    // included, reach the file unchanged.
    std::FILE* file = console::create_new_file(name, channel.failure);
    if (file == nullptr) return;
    // The channel gathers its own blocks; the stream adds no buffer of its
    // own, so each block is one write.
    std::setvbuf(file, nullptr, _IONBF, 0);
    channel.destination = TextChannel::Destination::file;
    channel.file = file;
    channel.block.resize(OUTPUT_BLOCK_SIZE);
}

void flush_channel(TextChannel& channel) {
    switch (channel.destination) {
        case TextChannel::Destination::console: hand_on_block(channel); break;
        case TextChannel::Destination::file:
            hand_on_block(channel);
            errno = 0;
            if (std::fflush(channel.file) != 0) fail_channel(channel, errno_text());
            break;
        case TextChannel::Destination::memory: hand_on_block(channel); break;
        case TextChannel::Destination::none: break;
    }
}

void close_channel(TextChannel& channel) {
    flush_channel(channel);
    if (channel.destination == TextChannel::Destination::file) {
        std::FILE* file = channel.file;
        channel.file = nullptr;
        errno = 0;
        if (std::fclose(file) != 0) fail_channel(channel, errno_text());
    }
    channel.block = decltype(channel.block)();
    channel.destination = TextChannel::Destination::none;
}

void write_chars(TextChannel& channel, std::string_view characters) {
    if (put_chars(channel, characters)) update_column(channel, characters);
}

void write_unbroken_chars(TextChannel& channel, std::string_view characters) {
    if (put_chars(channel, characters)) advance_column(channel, characters.size());
}

namespace {

constexpr std::string_view ZONE_BLANKS = "              ";  // one zone

// One item and its separator, piece by piece: for a channel without a block
// (a memory channel) or a block too full for the whole.
[[gnu::noinline]] void write_item_in_parts(TextChannel& channel, std::string_view characters,
                                           bool may_break, Separator separator) {
    put_chars(channel, characters);
    if (separator == Separator::end) {
        put_chars(channel, LINE_END);
        channel.column = 0;
        return;
    }
    if (may_break) {
        update_column(channel, characters);
    } else {
        advance_column(channel, characters.size());
    }
    if (separator == Separator::zone) {
        const int blanks = zone_blanks(channel.column, channel.width);
        if (blanks < 0) {
            put_chars(channel, LINE_END);
            channel.column = 0;
        } else {
            put_chars(channel, ZONE_BLANKS.substr(0, static_cast<std::size_t>(blanks)));
            advance_column(channel, static_cast<std::size_t>(blanks));
        }
    }
}

// One item and its separator. `may_break` says whether the item's characters
// may hold a CR or LF (texts), which the column has to look for; numbers and
// blanks never do. Where the block has room for the item and the widest
// separator, both go in with fixed-size stores.
[[gnu::always_inline]] inline void write_item(TextChannel& channel, std::string_view characters,
                                              bool may_break, Separator separator) {
    if (!channel.is_open()) return;
    const std::size_t count = characters.size();
    if (channel.block.size() - channel.block_used <= count + SEPARATOR_ROOM) {
        write_item_in_parts(channel, characters, may_break, separator);
        return;
    }
    char* const room = channel.block.data() + channel.block_used;
    char* const after = room + count;
    if (separator == Separator::end) {
        copy_bytes(room, characters.data(), count);
        std::memcpy(after, LINE_END.data(), 2);
        channel.block_used += count + 2;
        channel.column = 0;  // whatever the item held
        return;
    }
    if (may_break && copy_bytes_finding_break(room, characters.data(), count)) {
        column_after_break(channel, characters);
    } else {
        if (!may_break) copy_bytes(room, characters.data(), count);
        advance_column(channel, count);
    }
    std::size_t used = count;
    if (separator == Separator::zone) {
        const int blanks = zone_blanks(channel.column, channel.width);
        if (blanks < 0) {
            std::memcpy(after, LINE_END.data(), 2);
            used += 2;
            channel.column = 0;
        } else {
            std::memcpy(after, SIXTEEN_BLANKS, sizeof SIXTEEN_BLANKS);
            used += static_cast<std::size_t>(blanks);
            advance_column(channel, static_cast<std::size_t>(blanks));
        }
    }
    channel.block_used += used;
}

// The ordinary ways, out of line, for the items the quick ones leave.
[[gnu::noinline]] void write_item_in_full(TextChannel& channel, std::string_view characters,
                                          bool may_break, Separator separator) {
    write_item(channel, characters, may_break, separator);
}

[[gnu::noinline]] void write_single_in_full(TextChannel& channel, float value,
                                            Separator separator) {
    NumberText text;
    write_item(channel, free_format_single(value, text), false, separator);
}

[[gnu::noinline]] void write_int16_in_full(TextChannel& channel, std::int16_t value,
                                           Separator separator) {
    NumberText text;
    write_item(channel, free_format_int16(value, text), false, separator);
}

}  // namespace

// Each item straight into the block where it can, the ordinary way where not.

void write_separator(TextChannel& channel, Separator separator) {
    ItemWriter::Place place = ItemWriter::place_of(channel);
    if (ItemWriter::put_unbroken(place, {}, separator)) {
        ItemWriter::settle(channel, place);
        return;
    }
    write_item_in_full(channel, {}, false, separator);
}

void write_text(TextChannel& channel, std::string_view text, Separator separator) {
    ItemWriter::Place place = ItemWriter::place_of(channel);
    if (ItemWriter::put_text(place, text, separator)) {
        ItemWriter::settle(channel, place);
        return;
    }
    write_item_in_full(channel, text, true, separator);
}

void write_single(TextChannel& channel, float value, Separator separator) {
    ItemWriter::Place place = ItemWriter::place_of(channel);
    if (ItemWriter::put_single(place, value, separator)) {
        ItemWriter::settle(channel, place);
        return;
    }
    write_single_in_full(channel, value, separator);
}

void write_double(TextChannel& channel, double value, Separator separator) {
    NumberText text;
    write_item(channel, free_format_double(value, text), false, separator);
}

void write_int16(TextChannel& channel, std::int16_t value, Separator separator) {
    ItemWriter::Place place = ItemWriter::place_of(channel);
    if (ItemWriter::put_int16(place, value, separator)) {
        ItemWriter::settle(channel, place);
        return;
    }
    write_int16_in_full(channel, value, separator);
}

void write_literal(TextChannel& channel, UnbrokenText text, Separator separator) {
    ItemWriter::Place place = ItemWriter::place_of(channel);
    if (ItemWriter::put_unbroken(place, text.view(), separator)) {
        ItemWriter::settle(channel, place);
        return;
    }
    write_item_in_full(channel, text.view(), false, separator);
}

ItemWriter::Place ItemWriter::text_in_full(
    TextChannel& channel, Place place, std::string_view text, Separator separator) {
    if (place.limit != nullptr) settle(channel, place);
    write_item_in_full(channel, text, true, separator);
    return place_of(channel);
}

ItemWriter::Place ItemWriter::literal_in_full(
    TextChannel& channel, Place place, std::string_view text, Separator separator) {
    if (place.limit != nullptr) settle(channel, place);
    write_item_in_full(channel, text, false, separator);
    return place_of(channel);
}

ItemWriter::Place ItemWriter::single_in_full(
    TextChannel& channel, Place place, float value, Separator separator) {
    if (place.limit != nullptr) settle(channel, place);
    write_single_in_full(channel, value, separator);
    return place_of(channel);
}

ItemWriter::Place ItemWriter::int16_in_full(
    TextChannel& channel, Place place, std::int16_t value, Separator separator) {
    if (place.limit != nullptr) settle(channel, place);
    write_int16_in_full(channel, value, separator);
    return place_of(channel);
}

FixedTexts::FixedTexts(std::span<const FixedText> items)
    : items_(items),
      ends_first_line_(!items.empty() && items.front().separator == Separator::end) {}

// The bytes of the run from this beginning: kept ones, or the items written
// one by one on a memory channel that begins there, kept in the next slot.
const FixedTexts::Kept& FixedTexts::kept_for(int column, int width) {
    for (std::size_t slot = 0; slot < KEPT; ++slot) {
        if (begins_at(kept_[slot], column, width)) {
            last_used_ = slot;
            return kept_[slot];
        }
    }
    TextChannel rendered = memory_channel(width);
    rendered.column = column;
    for (const FixedText& item : items_) write_text(rendered, item.text, item.separator);
    last_used_ = next_slot_;
    Kept& kept = kept_[next_slot_];
    next_slot_ = (next_slot_ + 1) % KEPT;
    kept.used = true;
    kept.column = column;
    kept.width = width;
    kept.end_column = rendered.column;
    kept.bytes = std::move(rendered.pending);
    return kept;
}

void write_fixed_texts(TextChannel& channel, FixedTexts& texts) {
    if (!channel.is_open()) return;
    // An item that ends its line leaves the same bytes and column 0 from any
    // column: the beginning of such a run is told by the width alone.
    const int column = texts.ends_first_line_ ? 0 : channel.column;
    const FixedTexts::Kept* kept = &texts.kept_[texts.last_used_];
    if (!FixedTexts::begins_at(*kept, column, channel.width)) {
        kept = &texts.kept_for(column, channel.width);
    }
    const std::string& bytes = kept->bytes;
    if (bytes.size() < channel.block.size() - channel.block_used) {
        // Room in the block (a channel without one has none): one copy.
        std::memcpy(channel.block.data() + channel.block_used, bytes.data(), bytes.size());
        channel.block_used += bytes.size();
    } else {
        put_chars(channel, bytes);
    }
    channel.column = kept->end_column;
}

void clear_screen(TextChannel& channel) {
    if (!channel.is_open()) return;
    // The clear sequence takes its place among the pending bytes: it counts
    // in no column, and the screen clears when the block is shown.
    if (channel.destination == TextChannel::Destination::console && channel.terminal) {
        put_chars(channel, console::CLEAR_SEQUENCE);
    }
    channel.column = 0;
}

}  // namespace stormsewer
