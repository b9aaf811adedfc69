// What every fuzz target of a quick path does on a difference from the
// exact path it stands for: tell both and stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "text/text_channel.h"

namespace fuzzing {

[[noreturn]] inline void differ(const char* what, std::string_view quick, std::string_view exact,
                                double value) {
    std::fprintf(stderr, "fuzz: %s for %a (%.17g): quick «%.*s», exact «%.*s»\n", what, value,
                 value, static_cast<int>(quick.size()), quick.data(),
                 static_cast<int>(exact.size()), exact.data());
    std::abort();
}

// Fails when a channel written the quick way stands at another column, or
// holds other bytes, than the one written the exact way.
inline void same_column(const char* what, const stormsewer::TextChannel& quick,
                        const stormsewer::TextChannel& exact, double value = 0) {
    if (quick.column != exact.column) {
        differ(what, std::to_string(quick.column), std::to_string(exact.column), value);
    }
}

inline void same_bytes(const char* what, const stormsewer::TextChannel& quick,
                       const stormsewer::TextChannel& exact) {
    if (quick.pending != exact.pending) differ(what, quick.pending, exact.pending, 0);
}

// The single of the four bytes at `at`, zeros past the input's end.
inline float single_at(const std::uint8_t* data, std::size_t size, std::size_t at) {
    std::uint8_t bytes[sizeof(float)] = {};
    for (std::size_t i = 0; i < sizeof bytes && at + i < size; ++i) bytes[i] = data[at + i];
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace fuzzing
