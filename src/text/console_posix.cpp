// The console on POSIX systems: a terminal is told by isatty, its width by
// TIOCGWINSZ.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "text/console.h"

namespace stormsewer::console {

bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) != 0; }

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) != 0; }

int width() {
    if (!stdout_is_terminal()) return 80;
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

namespace {

void write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // a closed console: nothing more can be shown
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void write_stdout(std::string_view bytes) { write_all(STDOUT_FILENO, bytes); }

void flush_stdout() {}

std::optional<std::string> read_typed_line() {
    // The terminal in its ordinary (canonical) mode echoes the keys and lets
    // the user edit the line; Enter hands it over whole.
    std::string line;
    char character = 0;
    while (true) {
        ssize_t got = ::read(STDIN_FILENO, &character, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (line.empty()) return std::nullopt;
            return line;  // a last line without its line end is still an answer
        }
        if (character == '\n') break;
        line.push_back(character);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::size_t read_stdin(char* buffer, std::size_t size) {
    while (true) {
        ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got < 0 && errno == EINTR) continue;
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

void write_stderr_line(std::string_view message) {
    std::string line(message);
    line.push_back('\n');
    write_all(STDERR_FILENO, line);
}

}  // namespace stormsewer::console
