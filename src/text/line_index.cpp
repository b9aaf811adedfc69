#include "text/line_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The LFs and the CRs of a chunk of bytes, bit i for byte i.
struct ChunkEnds {
    std::uint32_t lf;
    std::uint32_t cr;
};
#if defined(__SSE2__)
constexpr std::uint64_t CHUNK = 16;
ChunkEnds chunk_ends(const char* chunk) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk));
    return {
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))),
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))))};
}
#else
constexpr std::uint64_t CHUNK = 8;
ChunkEnds chunk_ends(const char* chunk) {
    ChunkEnds ends{0, 0};
    for (std::uint64_t i = 0; i < CHUNK; ++i) {
        ends.lf |= static_cast<std::uint32_t>(chunk[i] == '\n') << i;
        ends.cr |= static_cast<std::uint32_t>(chunk[i] == '\r') << i;
    }
    return ends;
}
#endif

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
    if (size == 0) return;
    // The lines are counted by their line ends, a chunk at a time: a line
    // ends at an LF, or at a CR that no LF follows (the LF of a CR LF ends
    // its line). The start of every LINE_INDEX_STRIDE-th line is marked.
    checkpoints_.push_back(0);
    std::uint64_t ends = 0;
    const auto end_at = [&](std::uint64_t at) {
        ++ends;
        if (ends % LINE_INDEX_STRIDE == 0 && at + 1 < size) checkpoints_.push_back(at + 1);
    };
    std::uint64_t at = 0;
    for (; size - at >= CHUNK; at += CHUNK) {
        const ChunkEnds chunk = chunk_ends(data + at);
        std::uint32_t cr = chunk.cr & ~(chunk.lf >> 1);
        if (at + CHUNK < size && data[at + CHUNK] == '\n') cr &= ~(std::uint32_t{1} << (CHUNK - 1));
        std::uint32_t found = chunk.lf | cr;
        if (found == 0) continue;
        const auto count = static_cast<std::uint64_t>(std::popcount(found));
        if (ends % LINE_INDEX_STRIDE + count < LINE_INDEX_STRIDE) {
            ends += count;  // no line to mark among them
            continue;
        }
        for (; found != 0; found &= found - 1) {
            end_at(at + static_cast<std::uint64_t>(std::countr_zero(found)));
        }
    }
    for (; at < size; ++at) {
        if (data[at] == '\n' || (data[at] == '\r' && (at + 1 == size || data[at + 1] != '\n'))) {
            end_at(at);
        }
    }
    ends_with_line_end_ = data[size - 1] == '\n' || data[size - 1] == '\r';
    line_count_ = static_cast<std::size_t>(ends) + (ends_with_line_end_ ? 0 : 1);
    last_ = place_at(1, 0);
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
