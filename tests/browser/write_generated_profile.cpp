// Writes the profile drawing of a made-up designed system, for looking at
// large systems in a browser: write_generated_profile LINES BRANCH_LINES OUT
// [levels]. With "levels" the lines are laid on a made-up ground.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "report/profile_drawing.h"
#include "report/profile_svg.h"
#include "support/generated_system.h"
#include "text/whole_file.h"

// Turns two numbers into a made-up sewer system of that size and writes its profile drawing as one
// SVG file. The generated storage yields the network, both yield the laid pipes and the profile
// source, and the planned page and the source yield the text that is written. Exit status 2 means
// unusable arguments and 1 a file that could not be written.
int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "levels") == 0)) {
        std::fprintf(stderr, "usage: write_generated_profile LINES BRANCH_LINES OUT [levels]\n");
        return 2;
    }
    const std::size_t lines = std::strtoul(argv[1], nullptr, 10);
    const std::size_t branch_lines = std::strtoul(argv[2], nullptr, 10);
    // strtoul gives 0 for text that starts with no number, so "abc" ends here just as "0" does.
    if (lines == 0 || branch_lines == 0) return 2;
    const stormsewer::LineStorage storage =
        stormsewer::testing_support::generated_system(lines, branch_lines);
    const stormsewer::SewerNetwork network = stormsewer::sewer_network(storage);
    const std::vector<stormsewer::PipeLevels> laid = stormsewer::lay_pipes(
        storage, network, stormsewer::testing_support::generated_ground(storage, network),
        stormsewer::DEFAULT_LEAST_COVER_M);
    // The pipes are laid in both forms, but their levels reach the drawing only with the fifth
    // argument.
    const stormsewer::ProfileSource source =
        stormsewer::profile_source(storage, network, argc == 5 ? &laid : nullptr);
    const auto page = stormsewer::plan_profile(
        source, {"Generated system of " + std::to_string(lines) + " lines",
                 "branches of " + std::to_string(branch_lines) + " lines, then the main lines"});
    std::string reason;
    if (!stormsewer::write_whole_file(argv[3], stormsewer::profile_svg(source, page), reason)) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[3], reason.c_str());
        return 1;
    }
    return 0;
}
