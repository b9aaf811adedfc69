/*
 * Writes the results table and the profile drawing, each only when wanted, under the report's name
 * with another extension. Each file is built in memory as one string before it is written, and a
 * failure is reported on stderr and in the return value.
 */
#include "report/result_files.h"

#include <string>

#include "report/profile_drawing.h"
#include "report/profile_svg.h"
#include "report/report_file.h"
#include "report/results_table_csv.h"
#include "text/console.h"
#include "text/whole_file.h"

namespace stormsewer {

namespace {

constexpr const char* CSV_EXTENSION = ".csv";
constexpr const char* SVG_EXTENSION = ".svg";

bool write_named(TextChannel& console, const std::string& name, const std::string& bytes) {
    std::string reason;
    if (write_whole_file(name, bytes, reason)) return true;
    // What the console channel still holds goes out first, so that the message appears after it.
    flush_channel(console);
    console::write_stderr_line("stormsewer: cannot write " + name + ": " + reason);
    return false;
}

}  // namespace

bool write_result_files(const ResultFilesWanted& wanted, TextChannel& console,
                        const SystemParameters& parameters, const LineStorage& storage) {
    bool written = true;
    if (wanted.csv) {
        // The write stands before `&&` so that it is tried whatever `written` holds; an earlier
        // failure still makes the result false.
        written = write_named(console, results_name(storage, CSV_EXTENSION),
                              results_table_csv(storage)) &&
                  written;
    }
    if (wanted.plot) {
        const ProfilePage page = lay_out_profile(profile_panels(storage), parameters.title_lines);
        written = write_named(console, results_name(storage, SVG_EXTENSION), profile_svg(page)) &&
                  written;
    }
    return written;
}

}  // namespace stormsewer
