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

std::optional<std::string> read_typed_line() {
    // The console in its ordinary line-input mode echoes the keys, lets the
    // user edit the line and hands it over whole, ended by CR LF.
    StandardStreams& state = streams();
    if (state.typed_input_ended) return std::nullopt;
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
