// Output channels: the console and the report file. Every item written is
// followed by a separator, and each channel keeps its own column so that print
// zones line up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stormsewer {

enum class Separator { stay, end, zone };

inline constexpr std::string_view LINE_END = "\r\n";
inline constexpr int ZONE_WIDTH = 14;
// Bytes a file or console channel gathers before it hands them on at once.
inline constexpr std::size_t OUTPUT_BLOCK_SIZE = 256 * 1024;

struct TextChannel {
    enum class Destination { none, console, file, memory };

    Destination destination = Destination::none;
    std::FILE* file = nullptr;
    // A memory channel: all bytes ever written (tests read them from here;
    // with a block, all bytes handed on so far).
    // A file or the console: bytes gathered into a block of
    // OUTPUT_BLOCK_SIZE, `block_used` of them not yet handed to the
    // destination (the block is made when the channel opens).
    std::string pending;
    std::vector<char> block;
    std::size_t block_used = 0;
    int column = 0;
    int width = 0;  // 0: no width (files)
    // Console: standard output is a terminal, told once when the channel is
    // made (like the width), so clearing the screen asks the system nothing.
    bool terminal = false;
    // What a failure names: the file name, or "standard output".
    std::string name;
    // Why the channel could not be opened, when it could not.
    std::string failure;

    bool is_open() const { return destination != Destination::none; }
};

// Thrown when a write, flush or close of a file or console channel fails:
// the run cannot go on with its record cut. The channel is no longer open.
struct WriteFailed {
    std::string name;
    std::string reason;
};

// The console channel over standard output, with the terminal's width.
TextChannel console_channel();
// A channel that keeps everything written in `pending`, with the given width.
TextChannel memory_channel(int width = 0);
// A memory channel that gathers its bytes in blocks of `block_size` as a file
// or the console does: `pending` gets them when a block is full and at each
// flush (tests of the block's paths).
TextChannel memory_channel_in_blocks(int width, std::size_t block_size);

// Creates the named file in the current folder as a new file, replacing a
// file or a link of that name (never writing through it); the channel stays
// not open, with `failure` set, when that fails.
void open_output(TextChannel& channel, const std::string& name);
// Everything written so far reaches the destination; the channel is no longer
// open (a memory channel keeps its text). Throws WriteFailed when the bytes
// could not all be written or the file not closed.
void close_channel(TextChannel& channel);
// Hands pending bytes to the destination (file or console) now; throws
// WriteFailed as close_channel does.
void flush_channel(TextChannel& channel);

// Raw characters, updating the column; the building block of every item.
void write_chars(TextChannel& channel, std::string_view characters);
// The same for characters known to hold no CR or LF (numbers, blanks): the
// column only grows, with no scan for a line end.
void write_unbroken_chars(TextChannel& channel, std::string_view characters);

void write_separator(TextChannel& channel, Separator separator);
void write_text(TextChannel& channel, std::string_view text, Separator separator);
void write_single(TextChannel& channel, float value, Separator separator);
void write_double(TextChannel& channel, double value, Separator separator);
void write_int16(TextChannel& channel, std::int16_t value, Separator separator);

// A literal text that holds no CR or LF, as the build checks: written, the
// column only grows by its length, with no scan for a line end.
class UnbrokenText {
public:
    consteval UnbrokenText(const char* text) : UnbrokenText(std::string_view(text)) {}
    consteval UnbrokenText(std::string_view text) : text_(text) {
        for (const char c : text_) {
            if (c == '\r' || c == '\n')
                throw "a literal text written as unbroken holds a line break";
        }
    }
    constexpr std::string_view view() const { return text_; }

private:
    std::string_view text_;
};

// The same as write_text for a literal text without a line break.
void write_literal(TextChannel& channel, UnbrokenText text, Separator separator);

// One item of a fixed run: a literal text and the separator after it.
struct FixedText {
    std::string_view text;
    Separator separator;
};

// A fixed run of literal items that a writer puts out together, such as the
// heading and unit lines of a block. The bytes the run writes and the column
// it leaves follow from nothing but the column and width of the channel when
// it begins; a run whose first item ends its line writes the same from any
// column. So the run keeps the bytes it wrote, item by item, for the last few
// of those beginnings, and when one comes again copies them in one go.
// The items must outlive the run (constant arrays). The writers keep their
// runs per thread (thread_local), as the masks keep what they compiled.
class FixedTexts {
public:
    explicit FixedTexts(std::span<const FixedText> items);

private:
    friend void write_fixed_texts(TextChannel& channel, FixedTexts& texts);

    // What the run wrote from one beginning.
    struct Kept {
        bool used = false;
        int column = 0;
        int width = 0;
        int end_column = 0;
        std::string bytes;
    };
    static constexpr std::size_t KEPT = 4;

    static bool begins_at(const Kept& kept, int column, int width) {
        return kept.used && kept.column == column && kept.width == width;
    }
    const Kept& kept_for(int column, int width);

    std::span<const FixedText> items_;
    bool ends_first_line_;
    std::array<Kept, KEPT> kept_;
    std::size_t last_used_ = 0;  // looked at first
    std::size_t next_slot_ = 0;
};

// Every item of the run, as write_text writes them one after the other.
void write_fixed_texts(TextChannel& channel, FixedTexts& texts);

// Clears the screen of a console channel (only when standard output is a
// terminal); the column becomes 0 either way.
void clear_screen(TextChannel& channel);

}  // namespace stormsewer
