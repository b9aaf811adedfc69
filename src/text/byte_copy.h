// Short copies of the text layer's writers, and the search for a line break
// in the words they move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace stormsewer {

// Copies `count` bytes, sizeof(Word) to twice that, as a first and a last
// word that overlap in the middle; both are read before either is written.
template <typename Word>
inline void copy_first_and_last_word(char* to, const char* from, std::size_t count) {
    Word head;
    Word tail;
    std::memcpy(&head, from, sizeof(Word));
    std::memcpy(&tail, from + count - sizeof(Word), sizeof(Word));
    std::memcpy(to, &head, sizeof(Word));
    std::memcpy(to + count - sizeof(Word), &tail, sizeof(Word));
}

// Copies a few bytes with fixed-size moves, which the compiler turns into
// plain loads and stores: the items of a line are mostly this short.
inline void copy_bytes(char* to, const char* from, std::size_t count) {
    if (count > 16) {
        std::memcpy(to, from, count);
    } else if (count >= 8) {
        copy_first_and_last_word<std::uint64_t>(to, from, count);
    } else if (count >= 4) {
        copy_first_and_last_word<std::uint32_t>(to, from, count);
    } else if (count > 0) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}

inline std::uint64_t load_word(const char* from) {
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    return word;
}

// True when any of the eight bytes in `word` is a CR or an LF: a byte equal
// to c turns to zero in word ^ c, and (x - 0x01..) & ~x & 0x80.. marks the
// zero bytes of x.
[[gnu::always_inline]] inline bool has_line_break(std::uint64_t word) {
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    constexpr std::uint64_t HIGHS = 0x8080808080808080u;
    const std::uint64_t cr = word ^ (ONES * '\r');
    const std::uint64_t lf = word ^ (ONES * '\n');
    return (((cr - ONES) & ~cr) | ((lf - ONES) & ~lf)) & HIGHS;
}

// Copies up to 16 bytes as copy_bytes does and tells whether they hold a CR
// or an LF, looked for in the very words the copy moves: a first and a last
// word that between them cover every byte.
[[gnu::always_inline]] inline bool copy_short_bytes_finding_break(char* to, const char* from,
                                                                  std::size_t count) {
    if (count >= 8) {
        const std::uint64_t head = load_word(from);
        const std::uint64_t tail = load_word(from + count - 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + count - 8, &tail, 8);
        return has_line_break(head) || has_line_break(tail);
    }
    if (count >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + count - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + count - 4, &tail, 4);
        return has_line_break((std::uint64_t{head} << 32) | tail);
    }
    if (count == 0) return false;
    // The first, middle and last byte are every byte of one to three.
    const auto first = static_cast<unsigned char>(from[0]);
    const auto middle = static_cast<unsigned char>(from[count / 2]);
    const auto last = static_cast<unsigned char>(from[count - 1]);
    to[0] = static_cast<char>(first);
    to[count / 2] = static_cast<char>(middle);
    to[count - 1] = static_cast<char>(last);
    // The bytes above them are zero, neither CR nor LF.
    return has_line_break(first | (std::uint64_t{middle} << 8) | (std::uint64_t{last} << 16));
}

}  // namespace stormsewer
