// Runs build/stormsewer in a scratch folder of its own, with the given files
// and with standard input from an answers file, and collects what it wrote.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "support/file_bytes.h"

namespace e2e {

using stormsewer::testing_support::file_bytes;
using stormsewer::testing_support::source_dir;
using stormsewer::testing_support::write_file_bytes;

inline std::string shipped(const std::string& name) {
    return stormsewer::testing_support::shipped_bytes(name);
}

// The program under test: build/stormsewer, or another build named in
// STORMSEWER_BINARY (the Windows program run under Wine, say).
inline std::string program_path() {
    const char* binary = std::getenv("STORMSEWER_BINARY");
    return binary ? binary : STORMSEWER_BINARY_PATH;
}

// The Windows program run under Wine: POSIX signals, FIFOs, address-space
// limits and SIGPIPE do not reach it as they reach a POSIX program, Wine's
// console draws its screen on a pseudo-terminal (cursor moves, no trailing
// blanks) rather than passing its bytes on, and its standard error ends
// lines with CR LF.
inline bool under_wine() { return program_path().find("under-wine") != std::string::npos; }

// Whether the tests (and so the program) are built with AddressSanitizer,
// whose shadow memory makes a limit on memory, or a peak, no measure.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool ADDRESS_SANITIZER = true;
#else
inline constexpr bool ADDRESS_SANITIZER = false;
#endif
#else
inline constexpr bool ADDRESS_SANITIZER = false;
#endif

// Stands for a folder, not a file, among the files of a run.
inline const std::string FOLDER = "<folder>";

struct ProgramRun {
    int exit_status = -1;
    std::string console;  // standard output
    std::string errors;   // standard error
    std::filesystem::path folder;

    bool has_file(const std::string& name) const { return std::filesystem::exists(folder / name); }
    std::string file(const std::string& name) const { return file_bytes(folder / name); }
    // Files in the folder after the run, but the run's own captures.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("run.", 0) == 0) continue;
            found[name] = entry.is_directory() ? FOLDER : file_bytes(entry.path());
        }
        return found;
    }
};

// A fresh folder under the test's working folder, named after the scenario.
inline std::filesystem::path scratch_folder(const std::string& scenario) {
    std::filesystem::path folder = std::filesystem::current_path() / "e2e_scratch" / scenario;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Where the run's standard output and standard error go: two files, or one
// file that gets both (as a terminal or `2>&1` would), `console` then holding
// the two mixed and `errors` nothing.
enum class Streams { apart, shared };

// `arguments` go on the command line as they stand (quote them for the shell).
inline ProgramRun run_program(const std::string& scenario,
                              const std::map<std::string, std::string>& files,
                              const std::string& answers,
                              const std::vector<std::string>& arguments = {},
                              Streams streams = Streams::apart) {
    ProgramRun run;
    run.folder = scratch_folder(scenario);
    for (const auto& [name, bytes] : files) {
        if (bytes == FOLDER) {
            std::filesystem::create_directories(run.folder / name);
        } else {
            write_file_bytes(run.folder / name, bytes);
        }
    }
    write_file_bytes(run.folder / "run.answers", answers);
    std::ostringstream command;
    command << "cd '" << run.folder.string() << "' && timeout 60 '" << program_path() << "'";
    for (const auto& argument : arguments) command << " '" << argument << "'";
    command << " < run.answers > run.stdout "
            << (streams == Streams::shared ? "2>&1" : "2> run.stderr");
    const int status = std::system(command.str().c_str());
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.console = file_bytes(run.folder / "run.stdout");
    if (streams == Streams::apart) run.errors = file_bytes(run.folder / "run.stderr");
    return run;
}

// Lines joined with the CR LF line end.
inline std::string crlf_lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace e2e
