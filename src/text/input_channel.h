// Input channels: a data file (or, for answers piped in, standard input) read
// as text, one character at a time, for the field reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "text/console.h"

namespace stormsewer {

struct InputChannel {
    enum class Origin { none, file, memory, standard_input };

    Origin origin = Origin::none;
    std::shared_ptr<console::ReadableFile> file;
    // When set, every byte read from the file is also written here, and the
    // rest of the file at its closing: the copy holds the bytes as read.
    console::WholeFile* copy = nullptr;
    // Why the file could not be opened or read, when it could not.
    std::string failure;
    // Raw bytes read ahead from the origin (all of them for a memory channel).
    std::string buffer;
    std::size_t buffer_position = 0;
    // Whole size in bytes noted at opening (a byte 26 included); standard
    // input has none.
    std::uint64_t size = 0;
    bool has_size = false;
    // Raw bytes consumed so far (a CR LF read as LF counts two).
    std::uint64_t position = 0;
    // Raw bytes this channel has read from its file.
    std::uint64_t read_from_file = 0;
    // Set when a read runs into the end of the data (the end of the bytes,
    // or a byte 26).
    bool end_reached = false;
    char pushed_back[4] = {};
    int pushed_back_count = 0;

    bool is_open() const { return origin != Origin::none; }
};

// Opens a file of the current folder for reading and notes its size; the
// channel stays not open, with `failure` set, when that fails or the name is
// not a regular file.
void open_input(InputChannel& channel, const std::string& name);
// The same over a file already open, with the bytes also going to `copy`
// when it is given.
void open_input(InputChannel& channel, std::shared_ptr<console::ReadableFile> file,
                console::WholeFile* copy = nullptr);
// A channel over bytes held in memory, as if they were a file of that size.
InputChannel memory_input(std::string bytes);
// Standard input read as a text stream (answers piped from a file).
InputChannel standard_input_channel();
// Closes the channel; a channel with a copy first reads the rest of its file
// into the copy. The file itself closes when its last holder lets it go.
void close_channel(InputChannel& channel);

// A byte 26 (Ctrl-Z) ends the data as the end of the file does.
inline constexpr unsigned char END_OF_DATA_BYTE = 26;

// next_char for everything but a plain byte waiting in the buffer.
int next_char_slow(InputChannel& channel);

// The next character by the text rules (CR LF arrives as LF, a byte 26 ends
// the data), or -1 at the end of the data; sets end_reached there. A plain
// byte already read ahead is taken here, inline: the field reader asks for
// every character.
inline int next_char(InputChannel& channel) {
    constexpr unsigned char CARRIAGE_RETURN = '\r';
    if (channel.pushed_back_count == 0 && channel.buffer_position < channel.buffer.size()) {
        const auto byte = static_cast<unsigned char>(channel.buffer[channel.buffer_position]);
        if (byte != CARRIAGE_RETURN && byte != END_OF_DATA_BYTE) {
            ++channel.buffer_position;
            ++channel.position;
            return byte;
        }
    }
    return next_char_slow(channel);
}
void push_back(InputChannel& channel, char character);

// For standard input: what it holds already is read onto the bytes read ahead
// and not yet taken, without waiting for more, until they hold the next
// answer field whole (has_buffered_field), the input ends or nothing more is
// there (a pipe's writer has not written
// it yet, a terminal's user has not typed it). Nothing is done for another
// origin, or once twice a block is read ahead: a line longer than that is
// scanned as it comes.
void read_input_at_hand(InputChannel& channel);

// True when a read has run into the end, or every byte has been consumed, or
// the channel is not open; false while a pushed-back character waits.
bool at_end_of_file(const InputChannel& channel);

// The offset in the raw bytes at which the next read begins: the bytes
// consumed, less a character waiting to be read again. With a line index of
// the same bytes it tells on which line of the file a field was read.
std::uint64_t read_offset(const InputChannel& channel);

}  // namespace stormsewer
