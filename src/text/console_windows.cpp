// The console on Windows. A terminal is a console window: _isatty alone is not
// enough, because it is also true for the NUL device (and gives 64, not 1,
// under some runtimes), so a handle counts as a console only when
// GetConsoleMode succeeds on it. The three standard streams are switched to
// binary mode at first use: the program writes its own CR LF, and answers
// piped in reach the field reader byte for byte, as they do on POSIX.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "text/console.h"

namespace stormsewer::console {

namespace {

constexpr int STDIN_DESCRIPTOR = 0;
constexpr int STDOUT_DESCRIPTOR = 1;
constexpr int STDERR_DESCRIPTOR = 2;

// Ctrl-Z typed at the start of a console line is the end of the input.
constexpr char END_OF_INPUT_KEY = 26;

bool is_console(int descriptor, DWORD handle_kind) {
    if (_isatty(descriptor) == 0) return false;
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(handle_kind), &mode) != 0;
}

// The output mode the console had before the program asked it to interpret
// escape sequences; put back at exit, since the console outlives the program.
DWORD original_output_mode = 0;

void restore_output_mode() {
    SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), original_output_mode);
}

void enable_escape_sequences() {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode) == 0) return;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return;
    // Older consoles refuse the flag; the clear bytes then show as they are.
    if (SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) return;
    original_output_mode = mode;
    std::atexit(restore_output_mode);
}

struct StandardStreams {
    bool stdin_console;
    bool stdout_console;
    // Set once Ctrl-Z has ended the typed input: later reads give nothing.
    bool typed_input_ended = false;

    StandardStreams()
        : stdin_console(is_console(STDIN_DESCRIPTOR, STD_INPUT_HANDLE)),
          stdout_console(is_console(STDOUT_DESCRIPTOR, STD_OUTPUT_HANDLE)) {
        // Whatever else the runtime may have buffered goes out first.
        std::fflush(stdout);
        std::fflush(stderr);
        _setmode(STDIN_DESCRIPTOR, _O_BINARY);
        _setmode(STDOUT_DESCRIPTOR, _O_BINARY);
        _setmode(STDERR_DESCRIPTOR, _O_BINARY);
        if (stdout_console) enable_escape_sequences();
    }
};

StandardStreams& streams() {
    static StandardStreams prepared;
    return prepared;
}

void write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        unsigned int chunk = bytes.size() > INT_MAX ? INT_MAX : static_cast<unsigned int>(bytes.size());
        int written = _write(descriptor, bytes.data(), chunk);
        if (written <= 0) return;  // a closed console: nothing more can be shown
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

bool stdin_is_terminal() { return streams().stdin_console; }

bool stdout_is_terminal() { return streams().stdout_console; }

int width() {
    if (!stdout_is_terminal()) return 80;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) == 0 || info.dwSize.X <= 0) {
        return 80;
    }
    return info.dwSize.X;
}

void write_stdout(std::string_view bytes) {
    streams();
    write_all(STDOUT_DESCRIPTOR, bytes);
}

void flush_stdout() {}

namespace {

// The line as the console's own line-input mode edits and echoes it.
std::optional<std::string> read_cooked_line(StandardStreams& state) {
    std::string line;
    char character = 0;
    while (true) {
        int got = _read(STDIN_DESCRIPTOR, &character, 1);
        if (got <= 0) {
            if (line.empty()) return std::nullopt;
            return line;  // a last line without its line end is still an answer
        }
        if (character == '\n') break;
        if (character == END_OF_INPUT_KEY) {
            state.typed_input_ended = true;
            if (line.empty()) return std::nullopt;
            return line;
        }
        line.push_back(character);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The console's input mode while a line is typed, put back on the way out.
struct TypedLineMode {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    bool active = false;
    TypedLineMode() {
        if (GetConsoleMode(input, &saved) == 0) return;
        // Keys one at a time, echoed by the program: the Enter that ends the
        // answer is not echoed, so the line end written after it is the only one.
        const DWORD keys = (saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                           ENABLE_PROCESSED_INPUT;
        active = SetConsoleMode(input, keys) != 0;
    }
    ~TypedLineMode() {
        if (active) SetConsoleMode(input, saved);
    }
};

}  // namespace

std::optional<std::string> read_typed_line() {
    StandardStreams& state = streams();
    if (state.typed_input_ended) return std::nullopt;
    // With standard output sent elsewhere the console echoes for itself.
    if (!state.stdout_console) return read_cooked_line(state);
    TypedLineMode mode;
    if (!mode.active) return read_cooked_line(state);

    std::string line;
    while (true) {
        char key = 0;
        DWORD got = 0;
        if (ReadConsoleA(mode.input, &key, 1, &got, nullptr) == 0 || got == 0) {
            if (line.empty()) return std::nullopt;
            return line;
        }
        if (key == '\r' || key == '\n') return line;
        if (key == END_OF_INPUT_KEY) {
            if (line.empty()) {
                state.typed_input_ended = true;
                return std::nullopt;
            }
            continue;
        }
        if (key == '\b' || key == 127) {
            if (!line.empty()) {
                line.pop_back();
                write_all(STDOUT_DESCRIPTOR, "\b \b");
            }
            continue;
        }
        if (static_cast<unsigned char>(key) < 32) continue;  // not part of an answer
        line.push_back(key);
        write_all(STDOUT_DESCRIPTOR, std::string_view(&key, 1));
    }
}

std::size_t read_stdin(char* buffer, std::size_t size) {
    streams();
    // _read hands over what the pipe or file holds now, like read() on POSIX,
    // instead of waiting for the whole buffer to fill.
    unsigned int chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
    int got = _read(STDIN_DESCRIPTOR, buffer, chunk);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void write_stderr_line(std::string_view message) {
    streams();
    std::string line(message);
    line.append("\r\n");
    write_all(STDERR_DESCRIPTOR, line);
}

}  // namespace stormsewer::console
