// Fuzz target: the whole program, run in-process on one input split into
// input_system.dat, circular_duct.dat and the answers.
//
// Input layout: the bytes up to the first byte 30 (RS) are input_system.dat;
// those up to the next byte 30 or 31 are circular_duct.dat; the rest are the
// answers, piped in after a 30, typed at a terminal (one line per LF) after
// a 31. A part that is missing (no separator for it) leaves its file absent.
//
// Each input runs in a fresh scratch folder, the only entry of a parent
// folder of this process's own; the run must end (libFuzzer's -timeout says
// how long it may take), return 0 or 1, and leave nothing in the parent
// folder but the scratch folder. A run that returns 0 has written its report
// and a byte copy of input_system.dat.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "driver/run_sequence.h"
#include "driver/run_state.h"
#include "text/keyboard.h"
#include "text/text_channel.h"

namespace {

namespace fs = std::filesystem;
using namespace stormsewer;

constexpr char PIPED_SEPARATOR = 30;
constexpr char TYPED_SEPARATOR = 31;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_program: %s\n", what.c_str());
    std::abort();
}

struct Parts {
    std::optional<std::string> system_file;
    std::optional<std::string> duct_file;
    std::string answers;
    bool typed = false;
};

Parts split(std::string_view data) {
    Parts parts;
    const std::size_t first = data.find(PIPED_SEPARATOR);
    parts.system_file = std::string(data.substr(0, first));
    if (first == std::string_view::npos) return parts;
    const std::size_t second = data.find_first_of(std::string_view("\x1e\x1f", 2), first + 1);
    parts.duct_file = std::string(data.substr(first + 1, second - (first + 1)));
    if (second == std::string_view::npos) return parts;
    parts.typed = data[second] == TYPED_SEPARATOR;
    parts.answers = std::string(data.substr(second + 1));
    return parts;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The parent of every scratch folder, made once per process, and the folder
// the process started in.
fs::path parent_folder;
fs::path start_folder;

void make_parent_folder() {
    start_folder = fs::current_path();
    parent_folder =
        fs::temp_directory_path() / ("stormsewer_fuzz_program." + std::to_string(getpid()));
    fs::remove_all(parent_folder);
    fs::create_directories(parent_folder);
    std::atexit([] {
        std::error_code ignored;
        fs::current_path(start_folder, ignored);
        fs::remove_all(parent_folder, ignored);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (parent_folder.empty()) make_parent_folder();
    const Parts parts = split(std::string_view(reinterpret_cast<const char*>(data), size));

    const fs::path scratch = parent_folder / "run";
    fs::remove_all(scratch);
    fs::create_directory(scratch);
    if (parts.system_file) write_file(scratch / "input_system.dat", *parts.system_file);
    if (parts.duct_file) write_file(scratch / "circular_duct.dat", *parts.duct_file);

    auto run = std::make_unique<RunState>();
    run->channels.console = memory_channel(80);
    run->channels.keyboard =
        parts.typed ? typed_keyboard(lines_of(parts.answers)) : piped_keyboard(parts.answers);
    fs::current_path(scratch);
    const int status = run_program(*run);
    fs::current_path(start_folder);

    if (status != 0 && status != 1) fail("exit status " + std::to_string(status));
    const std::vector<std::string> beside = listing(parent_folder);
    if (beside.size() != 1 || beside[0] != "run") {
        std::string names;
        for (const auto& name : beside) names += " «" + name + "»";
        fail("files written outside the scratch folder:" + names);
    }
    if (status == 0) {
        std::error_code error;
        if (run->report_file_name.empty() || !fs::exists(scratch / run->report_file_name, error)) {
            fail("a complete run left no report");
        }
        if (!parts.system_file || read_file(scratch / run->copy_file_name) != *parts.system_file) {
            fail("a complete run left no byte copy of input_system.dat");
        }
    }
    fs::remove_all(scratch);
    return 0;
}
