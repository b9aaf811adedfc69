// Output channels. The column counts bytes since the last CR or LF; on the
// console it wraps at the console's width as the console's own lines do.
#include "text/text_channel.h"

#include <cstdint>
#include <cstring>

#include "text/console.h"
#include "text/free_format.h"

namespace stormsewer {

namespace {

// The report and the console go out in blocks of OUTPUT_BLOCK_SIZE, and
// whenever the program is about to wait (see the keyboard's flush policy):
// few, large writes.

// Copies a few bytes with fixed-size moves, which the compiler turns into
// plain loads and stores: the items of a line are mostly this short.
inline void copy_bytes(char* to, const char* from, std::size_t count) {
    if (count > 16) {
        std::memcpy(to, from, count);
    } else if (count >= 8) {
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + count - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + count - 8, &tail, 8);
    } else if (count >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + count - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + count - 4, &tail, 4);
    } else if (count > 0) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}

// Hands the gathered block to the destination.
void hand_on(TextChannel& channel, std::string_view bytes) {
    if (bytes.empty()) return;
    if (channel.destination == TextChannel::Destination::console) {
        console::write_stdout(bytes);
    } else if (channel.destination == TextChannel::Destination::file) {
        std::fwrite(bytes.data(), 1, bytes.size(), channel.file);
    }
}

void hand_on_block(TextChannel& channel) {
    hand_on(channel, std::string_view(channel.block.data(), channel.block_used));
    channel.block_used = 0;
}

// The column after characters without CR or LF: it grows, and wraps at the
// width.
void advance_column(TextChannel& channel, std::size_t count) {
    channel.column += static_cast<int>(count);
    if (channel.width != 0 && channel.column >= channel.width) channel.column %= channel.width;
}

// Texts at least this long are searched for a line end with memchr first.
constexpr std::size_t LONG_TEXT = 16;

void update_column(TextChannel& channel, std::string_view characters) {
    if (characters.size() >= LONG_TEXT &&
        std::memchr(characters.data(), '\n', characters.size()) == nullptr &&
        std::memchr(characters.data(), '\r', characters.size()) == nullptr) {
        advance_column(channel, characters.size());
        return;
    }
    // A plain backward scan: find_last_of looks each character up in its set,
    // which costs a library call per character on every item written.
    std::size_t after_break = characters.size();
    while (after_break > 0 && characters[after_break - 1] != '\r' &&
           characters[after_break - 1] != '\n') {
        --after_break;
    }
    if (after_break == 0) {
        advance_column(channel, characters.size());
    } else {
        channel.column = 0;
        advance_column(channel, characters.size() - after_break);
    }
}

// Hands the characters to the channel's destination; false when the channel
// is not open and they are dropped.
bool put_chars(TextChannel& channel, std::string_view characters) {
    switch (channel.destination) {
        case TextChannel::Destination::none:
            return false;  // not open: the write is dropped without a word
        case TextChannel::Destination::memory:
            channel.pending.append(characters);
            return true;
        case TextChannel::Destination::console:
        case TextChannel::Destination::file:
            break;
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

TextChannel console_channel() {
    TextChannel channel;
    channel.destination = TextChannel::Destination::console;
    channel.width = console::width();
    channel.terminal = console::stdout_is_terminal();
    channel.block.resize(OUTPUT_BLOCK_SIZE);
    return channel;
}

TextChannel memory_channel(int width) {
    TextChannel channel;
    channel.destination = TextChannel::Destination::memory;
    channel.width = width;
    return channel;
}

void open_output(TextChannel& channel, const std::string& name) {
    close_channel(channel);
    channel = TextChannel{};
    // Binary mode: the bytes, CR LF included, reach the file unchanged.
    std::FILE* file = std::fopen(name.c_str(), "wb");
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
        case TextChannel::Destination::console:
            hand_on_block(channel);
            console::flush_stdout();
            break;
        case TextChannel::Destination::file:
            hand_on_block(channel);
            std::fflush(channel.file);
            break;
        case TextChannel::Destination::memory:
        case TextChannel::Destination::none:
            break;
    }
}

void close_channel(TextChannel& channel) {
    flush_channel(channel);
    if (channel.destination == TextChannel::Destination::file) {
        std::fclose(channel.file);
        channel.file = nullptr;
    }
    channel.block = std::vector<char>();
    channel.destination = TextChannel::Destination::none;
}

void write_chars(TextChannel& channel, std::string_view characters) {
    if (put_chars(channel, characters)) update_column(channel, characters);
}

void write_unbroken_chars(TextChannel& channel, std::string_view characters) {
    if (put_chars(channel, characters)) advance_column(channel, characters.size());
}

void write_separator(TextChannel& channel, Separator separator) {
    switch (separator) {
        case Separator::stay:
            return;
        case Separator::end:
            write_chars(channel, LINE_END);
            return;
        case Separator::zone: {
            static constexpr std::string_view BLANKS = "              ";  // one zone
            int target = ZONE_WIDTH * ((channel.column + ZONE_WIDTH) / ZONE_WIDTH) + 1;
            // The console ends the line rather than start a zone too near its edge.
            if (channel.width != 0 && target > channel.width - ZONE_WIDTH) {
                write_chars(channel, LINE_END);
            } else {
                write_unbroken_chars(
                    channel,
                    BLANKS.substr(0, static_cast<std::size_t>(target - (channel.column + 1))));
            }
            return;
        }
    }
}

void write_text(TextChannel& channel, std::string_view text, Separator separator) {
    write_chars(channel, text);
    write_separator(channel, separator);
}

void write_single(TextChannel& channel, float value, Separator separator) {
    NumberText text;
    write_unbroken_chars(channel, free_format_single(value, text));
    write_separator(channel, separator);
}

void write_double(TextChannel& channel, double value, Separator separator) {
    NumberText text;
    write_unbroken_chars(channel, free_format_double(value, text));
    write_separator(channel, separator);
}

void write_int16(TextChannel& channel, std::int16_t value, Separator separator) {
    NumberText text;
    write_unbroken_chars(channel, free_format_int16(value, text));
    write_separator(channel, separator);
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
