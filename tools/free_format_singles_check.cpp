// Checks free format of singles over every one of the 2^32 bit patterns:
// free_format_single (the quick integer way, the characters kept by their
// bits, and the library where the quick way leaves a value) against the
// library's conversion alone. Prints the first difference and stops with
// status 1, or prints how many patterns it checked and how many the quick
// way wrote itself.
//
// Usage: free_format_singles_check [FIRST LAST]   (bit patterns, hexadecimal;
// default: all of them). Ranges let several processes share the work.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "text/free_format.h"

namespace {

bool parse_bits(const char* text, std::uint64_t& bits) {
    const char* end = text + std::strlen(text);
    const auto [ptr, error] = std::from_chars(text, end, bits, 16);
    return error == std::errc{} && ptr == end && bits <= 0xFFFFFFFFu;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t first = 0;
    std::uint64_t last = 0xFFFFFFFFu;
    if (argc == 3) {
        if (!parse_bits(argv[1], first) || !parse_bits(argv[2], last) || first > last) {
            std::fprintf(stderr, "usage: free_format_singles_check [FIRST LAST] (hexadecimal)\n");
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: free_format_singles_check [FIRST LAST] (hexadecimal)\n");
        return 2;
    }
    std::uint64_t quick = 0;
    for (std::uint64_t bits = first; bits <= last; ++bits) {
        float value;
        const auto pattern = static_cast<std::uint32_t>(bits);
        std::memcpy(&value, &pattern, sizeof value);
        stormsewer::NumberText by_program;
        stormsewer::NumberText by_library;
        const std::string_view program = stormsewer::free_format_single(value, by_program);
        const std::string_view library =
            stormsewer::free_format_single_by_library(value, by_library);
        if (program != library) {
            std::printf("differ at %08x: «%.*s», the library «%.*s»\n", pattern,
                        static_cast<int>(program.size()), program.data(),
                        static_cast<int>(library.size()), library.data());
            return 1;
        }
        char characters[stormsewer::QuickSingle::ROOM];
        if (stormsewer::QuickSingle::write_afresh(value, characters) != 0) ++quick;
    }
    std::printf("%08llx..%08llx: %llu patterns, %llu by the quick way, no difference\n",
                static_cast<unsigned long long>(first), static_cast<unsigned long long>(last),
                static_cast<unsigned long long>(last - first + 1),
                static_cast<unsigned long long>(quick));
    return 0;
}
