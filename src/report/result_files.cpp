/*
 * Writes up to three extra result files for a finished design, one block per flag in the request,
 * and tells the caller whether all that were wanted got written. Each block hands write_named a
 * callable that produces the content; write_named opens the file, feeds it the pieces and commits
 * it. The callables run before write_named returns, so they may refer to locals of their block.
 */
#include "report/result_files.h"

#include <functional>
#include <string>
#include <string_view>

#include "design/ground_over_pipes.h"
#include "report/profile_drawing.h"
#include "report/profile_svg.h"
#include "report/report_file.h"
#include "report/results_table_csv.h"
#include "report/swmm_input.h"
#include "text/console.h"

namespace stormsewer {

namespace {

constexpr const char* CSV_EXTENSION = ".csv";
constexpr const char* SVG_EXTENSION = ".svg";

// The file `name` made whole from what `make` hands to its writer, piece by
// piece as it makes it; named on standard error when it cannot be.
bool write_named(TextChannel& console, const std::string& name,
                 const std::function<void(const std::function<void(std::string_view)>&)>& make) {
    // Handed to both begin and commit, so that a failure to open and a failure to finish share the
    // report below.
    std::string reason;
    console::WholeFile file;
    if (file.begin(name, reason)) {
        // The single writes are not checked here; whether the file came out whole is taken from
        // commit.
        make([&file](std::string_view bytes) { file.write(bytes); });
        if (file.commit(name, reason)) return true;
    }
    flush_channel(console);
    console::write_stderr_line("stormsewer: cannot write " + name + ": " + reason);
    return false;
}

}  // namespace

bool write_result_files(const ResultFilesWanted& wanted, TextChannel& console,
                        const SystemParameters& parameters, const LineStorage& storage,
                        const SewerNetwork& network, const std::vector<PipeLevels>* levels) {
    bool written = true;
    if (wanted.csv) {
        written = write_named(console, results_name(storage, CSV_EXTENSION),
                              [&](const auto& write) {
                                  write_results_table_csv(storage, levels, write);
                              }) &&
                  written;
    }
    if (wanted.plot) {
        const ProfileSource source = profile_source(storage, network, levels);
        const ProfilePage page = plan_profile(source, parameters.title_lines);
        // The call stands to the left of && so that it runs whatever `written` holds: after a
        // failed CSV, `written && write_named(...)` would skip the drawing.
        written = write_named(console, results_name(storage, SVG_EXTENSION),
                              [&](const auto& write) { write_profile_svg(source, page, write); }) &&
                  written;
    }
    if (wanted.swmm) {
        // Without levels, on a ground that follows the pipes.
        const std::vector<PipeLevels> laid =
            levels ? std::vector<PipeLevels>()
                   : lay_pipes(storage, network,
                               ground_over_pipes(storage, network, wanted.least_cover_m),
                               wanted.least_cover_m);
        written = write_named(console, results_name(storage, SWMM_EXTENSION),
                              [&](const auto& write) {
                                  // The same test as for `laid` picks the levels, so the empty
                                  // vector made when levels are given is not read. The text is
                                  // built whole and handed on as a single piece.
                                  write(swmm_input(parameters, storage, network,
                                                   levels ? *levels : laid, wanted.storm));
                              }) &&
                  written;
    }
    return written;
}

}  // namespace stormsewer
