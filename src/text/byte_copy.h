// Short copies of the text layer's writers.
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

}  // namespace stormsewer
