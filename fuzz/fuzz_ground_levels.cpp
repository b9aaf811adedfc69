// Fuzz target: the levels file of --levels, over any bytes.
//
// Input layout: the first byte gives the number of lines of the system (1 to
// 8, labelled A1, A2, ...); the rest is the levels file.
//
// Beyond "no crash, no sanitizer finding", every run checks that the file is
// either read whole (a level pair for every line, no problem) or not at all
// (no levels, at least one problem); that each problem stands at a line of
// the file, or at the one after its end, in the order of the lines; and that
// levels read, written back as the shortest decimals, read back bit for bit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "input/ground_levels.h"
#include "text/shortest_decimal.h"

namespace {

using namespace stormsewer;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_ground_levels: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t line_count = 1 + data[0] % 8;
    LineStorage storage;
    for (std::size_t k = 1; k <= line_count; ++k) {
        storage.records.add({"A" + std::to_string(k), 1, 100, 0.5f, EXT});
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const GroundLevelsRead read = read_ground_levels(bytes, storage);

    check(read.problems.empty() == (read.levels.size() == line_count), "read whole or not at all");
    check(read.problems.empty() || read.levels.empty(), "levels kept beside a problem");
    const std::size_t file_lines =
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    std::size_t previous = 1;
    for (const CheckProblem& problem : read.problems) {
        check(problem.line >= previous, "problems out of the order of the lines");
        check(problem.line <= file_lines + 1, "a problem beyond the end of the file");
        check(!problem.message.empty(), "a problem without a message");
        previous = problem.line;
    }
    if (!read.problems.empty()) return 0;

    std::string again(GROUND_LEVELS_HEADER);
    again += "\n";
    for (std::size_t k = 1; k <= line_count; ++k) {
        again += storage.record(k).label + "," + shortest_decimal(read.levels[k - 1].up_m) + "," +
                 shortest_decimal(read.levels[k - 1].down_m) + "\r\n";
    }
    const GroundLevelsRead back = read_ground_levels(again, storage);
    check(back.problems.empty(), "levels written back do not read");
    for (std::size_t k = 0; k < line_count; ++k) {
        check(back.levels[k].up_m == read.levels[k].up_m &&
                  back.levels[k].down_m == read.levels[k].down_m,
              "levels written back read as other values");
    }
    return 0;
}
