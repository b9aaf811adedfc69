#include "text/line_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace stormsewer {

namespace {

constexpr char END_OF_DATA_BYTE = 26;  // Ctrl-Z ends the data, as for the reader

// The first CR or LF at or after `at`, or `size`. Eight bytes at a time
// while none is among them: a byte of a word is one of the two when the word
// XOR that byte repeated has a zero byte there, and the lowest byte the
// zero-byte test marks is always a true zero.
std::uint64_t find_line_end(const char* data, std::uint64_t at, std::uint64_t size) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ONES = 0x0101010101010101u;
        constexpr std::uint64_t HIGHS = 0x8080808080808080u;
        while (size - at >= sizeof(std::uint64_t)) {
            std::uint64_t word = 0;
            std::memcpy(&word, data + at, sizeof word);
            const std::uint64_t lf = word ^ (ONES * '\n');
            const std::uint64_t cr = word ^ (ONES * '\r');
            const std::uint64_t found = (((lf - ONES) & ~lf) | ((cr - ONES) & ~cr)) & HIGHS;
            if (found != 0) return at + static_cast<std::uint64_t>(std::countr_zero(found) / 8);
            at += sizeof word;
        }
    }
    while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
    return at;
}

// The start of the next line after a line end at `end` (CR LF, LF or a lone
// CR), or `size` at the end of the data.
std::uint64_t after_line_end(const char* data, std::uint64_t end, std::uint64_t size) {
    if (end >= size) return size;
    return end + (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1);
}

}  // namespace

LineIndex::LineIndex(std::string_view bytes)
    : data_(bytes.substr(0, bytes.find(END_OF_DATA_BYTE))) {
    const char* const data = data_.data();
    const std::uint64_t size = data_.size();
    std::uint64_t at = 0;
    while (at < size) {
        if (line_count_ % LINE_INDEX_STRIDE == 0) checkpoints_.push_back(at);
        ++line_count_;
        const std::uint64_t end = find_line_end(data, at, size);
        ends_with_line_end_ = end < size;
        at = after_line_end(data, end, size);
    }
    if (line_count_ > 0) last_ = place_at(1, 0);
}

LineIndex::Place LineIndex::place_at(std::size_t line, std::uint64_t start) const {
    const char* const data = data_.data();
    const std::uint64_t size = data_.size();
    const std::uint64_t end = find_line_end(data, start, size);
    return {line, start, end, after_line_end(data, end, size)};
}

LineIndex::Place LineIndex::known_place_before_line(std::size_t line) const {
    if (last_.line <= line && last_.line + LINE_INDEX_STRIDE > line) return last_;
    const std::size_t checkpoint = (line - 1) / LINE_INDEX_STRIDE;
    return place_at(checkpoint * LINE_INDEX_STRIDE + 1, checkpoints_[checkpoint]);
}

LineIndex::Place LineIndex::known_place_before_offset(std::uint64_t offset) const {
    const auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset);
    const auto checkpoint = static_cast<std::size_t>(after - checkpoints_.begin()) - 1;
    const std::size_t marked_line = checkpoint * LINE_INDEX_STRIDE + 1;
    if (last_.start <= offset && last_.line >= marked_line) return last_;
    return place_at(marked_line, checkpoints_[checkpoint]);
}

std::size_t LineIndex::line_of_looked_up(std::uint64_t offset) const {
    if (offset >= data_.size()) return line_count_ + (ends_with_line_end_ ? 1 : 0);
    if (last_.start <= offset && offset < last_.next) return last_.line;
    // The reads of a check go forward a line at a time.
    if (last_.next <= offset && last_.line < line_count_) {
        const Place following = place_at(last_.line + 1, last_.next);
        if (offset < following.next) {
            last_ = following;
            return following.line;
        }
    }
    Place place = known_place_before_offset(offset);
    while (place.next <= offset && place.line < line_count_) {
        place = place_at(place.line + 1, place.next);
    }
    last_ = place;
    return place.line;
}

std::uint64_t LineIndex::start_of(std::size_t line) const {
    if (line < 1 || line > line_count_) return data_.size();
    Place place = known_place_before_line(line);
    while (place.line < line) place = place_at(place.line + 1, place.next);
    last_ = place;
    return place.start;
}

LineIndex::TextAndNext LineIndex::text_and_next_looked_up(std::size_t line) const {
    if (line < 1 || line > line_count_) return {{}, start_of(line + 1)};
    start_of(line);
    return {data_.substr(static_cast<std::size_t>(last_.start),
                         static_cast<std::size_t>(last_.end - last_.start)),
            last_.next};
}

std::string_view LineIndex::text_of(std::size_t line) const {
    if (line < 1 || line > line_count_) return {};
    start_of(line);
    return data_.substr(static_cast<std::size_t>(last_.start),
                        static_cast<std::size_t>(last_.end - last_.start));
}

}  // namespace stormsewer
