// Output channels: the console and the report file. Every item written is
// followed by a separator, and each channel keeps its own column so that print
// zones line up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/byte_copy.h"
#include "text/free_format.h"

namespace stormsewer {

enum class Separator { stay, end, zone };

inline constexpr std::string_view LINE_END = "\r\n";
inline constexpr int ZONE_WIDTH = 14;
// Bytes a file or console channel gathers before it hands them on at once.
inline constexpr std::size_t OUTPUT_BLOCK_SIZE = 256 * 1024;

// Blanks for one fixed-size store: a zone's blanks go out as 16 bytes, of
// which those past the zone are overwritten by what follows.
inline constexpr char SIXTEEN_BLANKS[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
// Room past an item that its separator may take in one store.
inline constexpr std::size_t SEPARATOR_ROOM = sizeof SIXTEEN_BLANKS;

// The column after `count` characters without CR or LF from `column`: it
// grows, and wraps at the width (0: no width).
constexpr int column_after(int column, int width, std::size_t count) {
    column += static_cast<int>(count);
    if (width != 0 && column >= width) column %= width;
    return column;
}

// The blanks a zone separator writes at `column`: those up to the next zone,
// or -1 for the line end it writes instead on a console too near its edge.
constexpr int zone_blanks(int column, int width) {
    const int target = ZONE_WIDTH * ((column + ZONE_WIDTH) / ZONE_WIDTH) + 1;
    if (width != 0 && target > width - ZONE_WIDTH) return -1;
    return target - (column + 1);
}

// The allocator of a channel's block: its bytes are left as they are when
// the block is made, since each is written before it is handed on (a zeroed
// block of OUTPUT_BLOCK_SIZE would be written once for nothing).
template <typename Byte>
struct UnfilledAllocator : std::allocator<Byte> {
    template <typename Other>
    struct rebind {
        using other = UnfilledAllocator<Other>;
    };
    UnfilledAllocator() = default;
    template <typename Other>
    UnfilledAllocator(const UnfilledAllocator<Other>&) noexcept {}
    // Made by default: left unfilled.
    template <typename Element>
    void construct(Element* element) noexcept {
        ::new (static_cast<void*>(element)) Element;
    }
    template <typename Element, typename... Arguments>
    void construct(Element* element, Arguments&&... arguments) {
        ::new (static_cast<void*>(element)) Element(std::forward<Arguments>(arguments)...);
    }
};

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
    std::vector<char, UnfilledAllocator<char>> block;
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

// The bytes to a console or file destination now, touching nothing of a
// channel but the file; false, with `reason`, when not all could be written.
bool write_to_destination(TextChannel::Destination destination, std::FILE* file,
                          std::string_view bytes, std::string& reason);
// Closes the channel after its write failed and throws WriteFailed.
[[noreturn]] void fail_channel(TextChannel& channel, std::string reason);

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
// The items must outlive the run (constant arrays).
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

// The items of a row written straight into the channel's block, one after
// the other: where the next byte goes, the column and the width stay at hand
// from item to item and go back to the channel when the writer ends. Each
// item writes what write_text, write_literal, write_single and write_int16
// write, and one that the block has no room for, that holds a line break or
// that the library converts goes through them. While a writer lives nothing
// else writes on its channel.
class ItemWriter {
public:
    // Inline, every item: the place stays in registers.
    explicit ItemWriter(TextChannel& channel) : channel_(channel), place_(place_of(channel)) {}
    [[gnu::always_inline]] ~ItemWriter() {
        if (place_.limit != nullptr) settle(channel_, place_);
    }
    ItemWriter(const ItemWriter&) = delete;
    ItemWriter& operator=(const ItemWriter&) = delete;

    // A write that fails leaves the writer without a place (the channel is
    // closed by then), so that it gives nothing back when it ends.
    [[gnu::always_inline]] void text(std::string_view text, Separator separator) {
        if (!put_text(place_, text, separator)) {
            place_ = text_in_full(channel_, std::exchange(place_, Place{}), text, separator);
        }
    }
    [[gnu::always_inline]] void literal(UnbrokenText text, Separator separator) {
        if (!put_unbroken(place_, text.view(), separator)) {
            place_ =
                literal_in_full(channel_, std::exchange(place_, Place{}), text.view(), separator);
        }
    }
    [[gnu::always_inline]] void single(float value, Separator separator) {
        if (!put_single(place_, value, separator)) {
            place_ = single_in_full(channel_, std::exchange(place_, Place{}), value, separator);
        }
    }
    [[gnu::always_inline]] void int16(std::int16_t value, Separator separator) {
        if (!put_int16(place_, value, separator)) {
            place_ = int16_in_full(channel_, std::exchange(place_, Place{}), value, separator);
        }
    }

private:
    friend void write_separator(TextChannel& channel, Separator separator);
    friend void write_text(TextChannel& channel, std::string_view text, Separator separator);
    friend void write_single(TextChannel& channel, float value, Separator separator);
    friend void write_int16(TextChannel& channel, std::int16_t value, Separator separator);
    friend void write_literal(TextChannel& channel, UnbrokenText text, Separator separator);

    // Where the next byte of the channel goes. A channel that is not open has
    // no place (limit null); one without a block has no room.
    struct Place {
        char* at = nullptr;
        char* limit = nullptr;
        int column = 0;
        int width = 0;
    };

    // Texts longer than this go the ordinary way.
    static constexpr std::size_t SHORT_TEXT = 16;

    [[gnu::always_inline]] static Place place_of(TextChannel& channel) {
        if (!channel.is_open()) return {};
        char* const block = channel.block.data();
        return {block + channel.block_used, block + channel.block.size(), channel.column,
                channel.width};
    }
    [[gnu::always_inline]] static void settle(TextChannel& channel, const Place& place) {
        channel.block_used = static_cast<std::size_t>(place.at - channel.block.data());
        channel.column = place.column;
    }
    [[gnu::always_inline]] static std::size_t room(const Place& place) {
        return static_cast<std::size_t>(place.limit - place.at);
    }
    [[gnu::always_inline]] static void advance(Place& place, std::size_t count) {
        place.column = column_after(place.column, place.width, count);
    }

    // The separator after an item of `count` characters without a line
    // break, just stored at the place; the item and the separator are then
    // the channel's.
    [[gnu::always_inline]] static void finish_item(Place& place, std::size_t count,
                                                   Separator separator) {
        char* after = place.at + count;
        if (separator == Separator::end) {
            std::memcpy(after, LINE_END.data(), 2);
            place.at = after + 2;
            place.column = 0;
            return;
        }
        advance(place, count);
        if (separator == Separator::zone) {
            const int blanks = zone_blanks(place.column, place.width);
            if (blanks < 0) {
                std::memcpy(after, LINE_END.data(), 2);
                after += 2;
                place.column = 0;
            } else {
                std::memcpy(after, SIXTEEN_BLANKS, sizeof SIXTEEN_BLANKS);
                after += blanks;
                advance(place, static_cast<std::size_t>(blanks));
            }
        }
        place.at = after;
    }

    // Each quick item: false, with nothing given to the channel, when the
    // item has to go the ordinary way.
    [[gnu::always_inline]] static bool put_unbroken(Place& place, std::string_view characters,
                                                    Separator separator) {
        const std::size_t count = characters.size();
        if (room(place) <= count + SEPARATOR_ROOM) return false;
        copy_bytes(place.at, characters.data(), count);
        finish_item(place, count, separator);
        return true;
    }
    [[gnu::always_inline]] static bool put_text(Place& place, std::string_view text,
                                                Separator separator) {
        // A line end sets the column to 0 whatever the text holds: no search.
        if (separator == Separator::end) return put_unbroken(place, text, separator);
        const std::size_t count = text.size();
        if (count > SHORT_TEXT || room(place) <= count + SEPARATOR_ROOM) return false;
        // A text with a line break leaves its copy past the channel's bytes.
        if (copy_short_bytes_finding_break(place.at, text.data(), count)) return false;
        finish_item(place, count, separator);
        return true;
    }
    [[gnu::always_inline]] static bool put_single(Place& place, float value, Separator separator) {
        if (room(place) <= QuickSingle::ROOM + SEPARATOR_ROOM) return false;
        const std::size_t count = QuickSingle::write(value, place.at);
        if (count == 0) return false;
        finish_item(place, count, separator);
        return true;
    }
    [[gnu::always_inline]] static bool put_int16(Place& place, std::int16_t value,
                                                 Separator separator) {
        if (room(place) <= INT16_TEXT_ROOM + SEPARATOR_ROOM) return false;
        finish_item(place, free_format_int16_at(value, place.at), separator);
        return true;
    }

    // The ordinary ways, out of line: the place goes back to the channel,
    // the item is written, and the channel's new place comes back.
    static Place text_in_full(TextChannel& channel, Place place, std::string_view text,
                              Separator separator);
    static Place literal_in_full(TextChannel& channel, Place place, std::string_view text,
                                 Separator separator);
    static Place single_in_full(TextChannel& channel, Place place, float value,
                                Separator separator);
    static Place int16_in_full(TextChannel& channel, Place place, std::int16_t value,
                               Separator separator);

    TextChannel& channel_;
    Place place_;
};

// Clears the screen of a console channel (only when standard output is a
// terminal); the column becomes 0 either way.
void clear_screen(TextChannel& channel);

}  // namespace stormsewer
