// The lines of a text held in memory, as the field reader sees them: a line
// ends at LF, at CR LF or at a lone CR, and a byte 26 ends the data. Tells
// on which line a byte offset lies and what a line holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace stormsewer {

// The index keeps the start of every LINE_INDEX_STRIDE-th line only, and the
// last line it was asked about: a system file of millions of lines costs a
// few bytes a line's worth, and the reads of a check, which go forward,
// find each line from the one before.
inline constexpr std::size_t LINE_INDEX_STRIDE = 64;

class LineIndex {
public:
    explicit LineIndex(std::string_view bytes);

    // Lines holding data, counted from 1; a final line end opens no line.
    std::size_t line_count() const { return line_count_; }
    // The line holding the byte at `offset`; a line end belongs to the line it
    // ends. The end of the data is on line line_count() + 1 when the data
    // ends with a line end (or is empty), else on the last line.
    std::size_t line_of(std::uint64_t offset) const {
        if (last_.start <= offset && offset < last_.next) return last_.line;
        return line_of_looked_up(offset);
    }
    // Offset of the first byte of a line; line_count() + 1 gives the end of
    // the data.
    std::uint64_t start_of(std::size_t line) const;
    // The characters of a line, without its line end.
    std::string_view text_of(std::size_t line) const;
    // text_of(line) and start_of(line + 1) at once.
    struct TextAndNext {
        std::string_view text;
        std::uint64_t next_start = 0;
    };
    TextAndNext text_and_next(std::size_t line) const {
        if (line == last_.line && line <= line_count_) {
            return {data_.substr(static_cast<std::size_t>(last_.start),
                                 static_cast<std::size_t>(last_.end - last_.start)),
                    last_.next};
        }
        return text_and_next_looked_up(line);
    }

private:
    // A line: where it starts, where its line end begins, where the next
    // line starts.
    struct Place {
        std::size_t line = 1;
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint64_t next = 0;
    };

    std::size_t line_of_looked_up(std::uint64_t offset) const;
    TextAndNext text_and_next_looked_up(std::size_t line) const;
    Place place_at(std::size_t line, std::uint64_t start) const;
    // The nearest known place at or before `line`, or before `offset`.
    Place known_place_before_line(std::size_t line) const;
    Place known_place_before_offset(std::uint64_t offset) const;

    std::string_view data_;  // up to a byte 26
    std::size_t line_count_ = 0;
    bool ends_with_line_end_ = true;
    std::vector<std::uint64_t> checkpoints_;  // start of lines 1, 1 + STRIDE, ...
    mutable Place last_;                      // the line last looked up
};

}  // namespace stormsewer
