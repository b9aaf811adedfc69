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

namespace e2e {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::filesystem::path source_dir() {
    const char* dir = std::getenv("STORMSEWER_SOURCE_DIR");
    return dir ? dir : STORMSEWER_SOURCE_DIR_PATH;
}

inline std::string shipped(const std::string& name) { return read_file(source_dir() / "data" / name); }

// Stands for a folder, not a file, among the files of a run.
inline const std::string FOLDER = "<folder>";

struct ProgramRun {
    int exit_status = -1;
    std::string console;  // standard output
    std::string errors;   // standard error
    std::filesystem::path folder;

    bool has_file(const std::string& name) const { return std::filesystem::exists(folder / name); }
    std::string file(const std::string& name) const { return read_file(folder / name); }
    // Files in the folder after the run, but the run's own captures.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("run.", 0) == 0) continue;
            found[name] = entry.is_directory() ? FOLDER : read_file(entry.path());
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

// `arguments` go on the command line as they stand (quote them for the shell).
inline ProgramRun run_program(const std::string& scenario,
                              const std::map<std::string, std::string>& files,
                              const std::string& answers,
                              const std::vector<std::string>& arguments = {}) {
    ProgramRun run;
    run.folder = scratch_folder(scenario);
    for (const auto& [name, bytes] : files) {
        if (bytes == FOLDER) {
            std::filesystem::create_directories(run.folder / name);
        } else {
            write_file(run.folder / name, bytes);
        }
    }
    write_file(run.folder / "run.answers", answers);
    const char* binary = std::getenv("STORMSEWER_BINARY");  // another build to test
    std::ostringstream command;
    command << "cd '" << run.folder.string() << "' && timeout 60 '"
            << (binary ? binary : STORMSEWER_BINARY_PATH) << "'";
    for (const auto& argument : arguments) command << " '" << argument << "'";
    command << " < run.answers > run.stdout 2> run.stderr";
    const int status = std::system(command.str().c_str());
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.console = read_file(run.folder / "run.stdout");
    run.errors = read_file(run.folder / "run.stderr");
    return run;
}

// Lines joined with the CR LF line end.
inline std::string crlf_lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace e2e
