// Input channels read as text: the bytes come in blocks from a file, from
// standard input or from memory, and next_char hands them out one at a time
// with CR LF joined into LF and a byte 26 ending the data.
#include "text/input_channel.h"

#include <cstring>
#include <utility>

#include "text/console.h"
#include "text/field_reader.h"

namespace stormsewer {

namespace {

constexpr std::size_t BLOCK_SIZE = 64 * 1024;

// Reads the next block from the origin into the buffer once the buffer is
// used up; false when no byte is left.
bool fill_buffer(InputChannel& channel) {
    if (channel.buffer_position < channel.buffer.size()) return true;
    if (channel.origin == InputChannel::Origin::memory ||
        channel.origin == InputChannel::Origin::none) {
        return false;
    }
    std::size_t got = 0;
    if (channel.origin == InputChannel::Origin::file) {
        // A file gives no byte past its size at opening: a block of what is
        // left of it, at most, asks the same of the file as a whole one does
        // (the file's reads stand no nearer its start than this channel's),
        // and a short file's block is not filled with zeros for nothing.
        const std::uint64_t left =
            channel.size > channel.read_from_file ? channel.size - channel.read_from_file : 0;
        const std::size_t wanted = left < BLOCK_SIZE ? static_cast<std::size_t>(left) : BLOCK_SIZE;
        channel.buffer.resize(wanted);
        got = channel.file ? console::read_file(*channel.file, channel.buffer.data(), wanted,
                                                channel.failure)
                           : 0;
        channel.read_from_file += got;
        if (channel.copy != nullptr) {
            channel.copy->write(std::string_view(channel.buffer.data(), got));
            if (!channel.failure.empty()) channel.copy->fail(channel.failure);
        }
    } else {
        channel.buffer.resize(BLOCK_SIZE);
        got = console::read_stdin(channel.buffer.data(), BLOCK_SIZE);
    }
    channel.buffer.resize(got);
    channel.buffer_position = 0;
    return got > 0;
}

// The next raw byte, left unconsumed; -1 when none is left.
int peek_byte(InputChannel& channel) {
    if (!fill_buffer(channel)) return -1;
    return static_cast<unsigned char>(channel.buffer[channel.buffer_position]);
}

void consume_byte(InputChannel& channel) {
    ++channel.buffer_position;
    ++channel.position;
}

}  // namespace

void open_input(InputChannel& channel, const std::string& name) {
    close_channel(channel);
    std::string reason;
    std::shared_ptr<console::ReadableFile> file = console::open_regular_file(name, reason);
    if (!file) {
        channel.failure = reason;
        return;
    }
    open_input(channel, std::move(file));
}

void open_input(InputChannel& channel, std::shared_ptr<console::ReadableFile> file,
                console::WholeFile* copy) {
    close_channel(channel);
    InputChannel opened;
    opened.origin = InputChannel::Origin::file;
    opened.size = console::size_at_opening(*file);
    opened.has_size = true;
    opened.file = std::move(file);
    opened.copy = copy;
    // The first block is read now, so that a name that cannot be read
    // leaves the channel not open.
    fill_buffer(opened);
    if (!opened.failure.empty()) {
        channel.failure = opened.failure;
        return;
    }
    channel = std::move(opened);
}

InputChannel memory_input(std::string bytes) {
    InputChannel channel;
    channel.origin = InputChannel::Origin::memory;
    channel.size = bytes.size();
    channel.has_size = true;
    channel.buffer = std::move(bytes);
    return channel;
}

InputChannel standard_input_channel() {
    InputChannel channel;
    channel.origin = InputChannel::Origin::standard_input;
    return channel;
}

void close_channel(InputChannel& channel) {
    if (channel.copy != nullptr && channel.file) {
        // Whatever the reads left (content after the records included).
        channel.buffer_position = channel.buffer.size();
        while (fill_buffer(channel)) channel.buffer_position = channel.buffer.size();
    }
    channel = InputChannel{};
}

int next_char_slow(InputChannel& channel) {
    if (channel.pushed_back_count > 0) {
        return static_cast<unsigned char>(channel.pushed_back[--channel.pushed_back_count]);
    }
    if (!channel.is_open() || channel.end_reached) return -1;

    const int byte = peek_byte(channel);
    // A byte 26 ends the data where it stands: it is never consumed, so the
    // end stays the end on every later read.
    if (byte < 0 || byte == END_OF_DATA_BYTE) {
        channel.end_reached = true;
        return -1;
    }
    consume_byte(channel);
    if (byte == '\r' && peek_byte(channel) == '\n') {
        consume_byte(channel);
        return '\n';
    }
    return byte;
}

void push_back(InputChannel& channel, char character) {
    if (channel.pushed_back_count < static_cast<int>(sizeof channel.pushed_back)) {
        channel.pushed_back[channel.pushed_back_count++] = character;
    }
}

void read_input_at_hand(InputChannel& channel) {
    if (channel.origin != InputChannel::Origin::standard_input) return;
    while (!has_buffered_field(channel) &&
           channel.buffer.size() - channel.buffer_position < 2 * BLOCK_SIZE &&
           console::stdin_ready()) {
        // The bytes taken go; those not taken yet move to the front.
        channel.buffer.erase(0, channel.buffer_position);
        channel.buffer_position = 0;
        const std::size_t kept = channel.buffer.size();
        channel.buffer.resize(kept + BLOCK_SIZE);
        const std::size_t got = console::read_stdin(channel.buffer.data() + kept, BLOCK_SIZE);
        channel.buffer.resize(kept + got);
        if (got == 0) return;  // the end of the input: no wait either
    }
}

bool at_end_of_file(const InputChannel& channel) {
    if (channel.pushed_back_count > 0) return false;
    if (!channel.is_open() || channel.end_reached) return true;
    return channel.has_size && channel.position >= channel.size;
}

std::uint64_t read_offset(const InputChannel& channel) {
    // A pushed-back character is never a line end joined from CR LF, so it
    // stands for exactly one byte.
    return channel.position - static_cast<std::uint64_t>(channel.pushed_back_count);
}

}  // namespace stormsewer
