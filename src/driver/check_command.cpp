// The check command reads the files whole and hands their bytes to the
// checks of the input layer, which read them as a run would.
#include "driver/check_command.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "input/duct_table.h"
#include "input/system_check.h"
#include "text/console.h"
#include "text/whole_file.h"

namespace stormsewer {

namespace {

// "FILE: cannot be read: <reason>".
std::string cannot_read(const std::string& file, const std::string& reason) {
    return file + ": cannot be read: " + reason;
}

std::string located(const std::string& file, const CheckProblem& problem) {
    return file + ":" + std::to_string(problem.line) + ": " + problem.message;
}

// The duct table beside the system file, named as the user would name it.
std::string duct_file_beside(const std::string& system_file) {
    const std::filesystem::path folder = std::filesystem::path(system_file).parent_path();
    // A bare file name has no parent path, and the duct table is then named bare as well. For
    // data/net.txt the folder data is put in front, with forward slashes on every platform.
    if (folder.empty()) return DUCT_FILE_NAME;
    return (folder / DUCT_FILE_NAME).generic_string();
}

std::vector<std::string> duct_file_problems(const std::string& duct_file) {
    std::string bytes;
    std::string reason;
    // A file that cannot be read counts as one problem in the list, so the caller treats it like a
    // faulty line.
    if (!read_whole_file(duct_file, bytes, reason)) return {cannot_read(duct_file, reason)};
    std::vector<std::string> lines;
    for (const CheckProblem& problem : check_duct_text(std::move(bytes))) {
        lines.push_back(located(duct_file, problem));
    }
    return lines;
}

}  // namespace

std::vector<std::string> system_file_problems(const std::string& system_file) {
    std::string bytes;
    std::string reason;
    if (!read_whole_file(system_file, bytes, reason)) return {cannot_read(system_file, reason)};
    std::vector<std::string> lines;
    for (const CheckProblem& problem :
         check_system_text(std::move(bytes), KeptRecords::none).problems) {
        lines.push_back(located(system_file, problem));
    }
    return lines;
}

int run_check(const CheckRequest& request) {
    std::vector<std::string> problems = system_file_problems(request.system_file);
    // The duct table is checked even when the system file could not be read, so one run lists the
    // problems of both, system file first.
    for (std::string& problem : duct_file_problems(duct_file_beside(request.system_file))) {
        problems.push_back(std::move(problem));
    }
    std::string text;
    for (const std::string& problem : problems) text += problem + "\n";
    std::string reason;
    // Standard output has just failed, so the reason goes to standard error. The exit code is 1
    // both for this and for problems found; 0 means an empty list that was also written.
    if (!console::write_stdout(text, reason)) {
        console::write_stderr_line("stormsewer: cannot write to standard output: " + reason);
        return 1;
    }
    return problems.empty() ? 0 : 1;
}

// A std::thread destroyed while joinable ends the program, so the join inside tell is needed on
// every way out. Exceptions stop here because a destructor must not let them escape.
SystemFileWarnings::~SystemFileWarnings() {
    try {
        tell();
    } catch (...) {
        // the check ran out of memory: nothing is left to tell
    }
}

bool SystemFileWarnings::start(console::ReadableFile& file, const std::string& shown_name,
                               bool beside, std::string& reason) {
    std::string bytes;
    std::string read_failure;
    if (read_whole_file(file, bytes, read_failure)) {
        told_ = false;
        // shown_name is captured by copy, since the thread may still be running after start has
        // returned and the caller's string is gone. The object itself is captured by pointer and
        // must outlive the check.
        auto check = [this, shown_name](std::string text) {
            try {
                for (const CheckProblem& problem :
                     check_system_text(std::move(text), KeptRecords::none).problems) {
                    warnings_.push_back("stormsewer: warning: " + located(shown_name, problem));
                }
            } catch (...) {
                // An exception leaving a thread's function would end the program; it is kept and
                // thrown again by tell, in the thread that calls it.
                failure_ = std::current_exception();
            }
        };
        bool started = false;
        // Larger files, and calls without beside, are checked before start returns, with their
        // warnings written at once. After a check started beside, tell must run before the next
        // start, because check_ may not be assigned while joinable.
        if (beside && bytes.size() <= BESIDE_LIMIT) {
            try {
                check_ = std::thread(check, std::move(bytes));
                started = true;
            } catch (const std::system_error&) {
                // no thread to be had: checked here and now
            }
        }
        if (!started) {
            check(std::move(bytes));
            tell();
        }
    }
    // Reading has moved the position, so the file is set back for the run to read from its
    // beginning. The result speaks only of this rewind, not of the check.
    return console::rewind_file(file, reason);
}

void SystemFileWarnings::tell() {
    // The join comes before any look at failure_ or warnings_: the thread writes both without a
    // lock.
    if (check_.joinable()) check_.join();
    if (told_) return;
    // Set before the rethrow, so a kept failure is thrown once and a later call, such as the
    // destructor's, does nothing.
    told_ = true;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    for (const std::string& warning : warnings_) console::write_stderr_line(warning);
    warnings_.clear();
}

}  // namespace stormsewer
