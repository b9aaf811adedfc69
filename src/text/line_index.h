// The lines of a text held in memory, as the field reader sees them: a line
// ends at LF, at CR LF or at a lone CR, and a byte 26 ends the data. Tells
// on which line a byte offset lies and what a line holds.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace stormsewer {

class LineIndex {
public:
    explicit LineIndex(std::string_view bytes);

    // Lines holding data, counted from 1; a final line end opens no line.
    std::size_t line_count() const { return starts_.size(); }
    // The line holding the byte at `offset`; a line end belongs to the line it
    // ends. The end of the data is on line line_count() + 1 when the data
    // ends with a line end (or is empty), else on the last line.
    std::size_t line_of(std::uint64_t offset) const;
    // Offset of the first byte of a line; line_count() + 1 gives the end of
    // the data.
    std::uint64_t start_of(std::size_t line) const;
    // The characters of a line, without its line end.
    std::string_view text_of(std::size_t line) const;

private:
    std::string_view data_;                 // up to a byte 26
    std::vector<std::uint64_t> starts_;     // of each line
    std::vector<std::uint64_t> text_ends_;  // where each line's line end begins
};

}  // namespace stormsewer
