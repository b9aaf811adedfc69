// The console on POSIX systems: a terminal is told by isatty, its width by
// TIOCGWINSZ.
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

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

namespace {

// The terminal's settings while a line is typed, restored on every way out,
// a signal included.
termios saved_settings{};
volatile sig_atomic_t settings_changed = 0;

void restore_settings() {
    if (settings_changed) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    settings_changed = 0;
}

void restore_and_reraise(int signal_number) {
    restore_settings();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

struct TypedLineMode {
    bool active = false;
    TypedLineMode() {
        if (::tcgetattr(STDIN_FILENO, &saved_settings) != 0) return;
        termios settings = saved_settings;
        // Keys one at a time, echoed by us: the Enter that ends the answer is
        // not echoed, so the line end written after it is the only one.
        settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
            std::signal(signal_number, restore_and_reraise);
        }
        if (::tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0) return;
        settings_changed = 1;
        active = true;
    }
    ~TypedLineMode() {
        restore_settings();
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
            std::signal(signal_number, SIG_DFL);
        }
    }
};

// 0 at the end of the input.
int read_key(unsigned char& key) {
    while (true) {
        ssize_t got = ::read(STDIN_FILENO, &key, 1);
        if (got < 0 && errno == EINTR) continue;
        return got > 0 ? 1 : 0;
    }
}

void erase_last_character(std::string& line) {
    if (line.empty()) return;
    // A character of several bytes (UTF-8) goes as a whole.
    while (line.size() > 1 && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) {
        line.pop_back();
    }
    line.pop_back();
    write_all(STDOUT_FILENO, "\b \b");
}

// The line as the terminal's own canonical mode edits and echoes it.
std::optional<std::string> read_canonical_line() {
    std::string line;
    unsigned char key = 0;
    while (read_key(key)) {
        if (key == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        line.push_back(static_cast<char>(key));
    }
    if (line.empty()) return std::nullopt;
    return line;  // a last line without its line end is still an answer
}

}  // namespace

std::optional<std::string> read_typed_line() {
    // With standard output sent elsewhere the echo belongs on the terminal,
    // not in that output: the terminal's own line mode echoes there.
    if (!stdout_is_terminal()) return read_canonical_line();
    TypedLineMode mode;
    if (!mode.active) return read_canonical_line();

    const unsigned char end_of_input = saved_settings.c_cc[VEOF];
    const unsigned char erase = saved_settings.c_cc[VERASE];
    const unsigned char kill = saved_settings.c_cc[VKILL];
    std::string line;
    unsigned char key = 0;
    while (true) {
        if (!read_key(key)) {
            if (line.empty()) return std::nullopt;
            return line;
        }
        if (key == '\r' || key == '\n') return line;
        if (key == end_of_input) {
            // As in the terminal's own line mode: the characters typed so
            // far are the answer; on an empty line it is the end of input.
            if (line.empty()) return std::nullopt;
            return line;
        }
        if (key == erase || key == 127 || key == '\b') {
            erase_last_character(line);
            continue;
        }
        if (key == kill) {
            while (!line.empty()) erase_last_character(line);
            continue;
        }
        if (key == 27) {
            // An escape sequence (arrow keys and the like): skipped whole.
            unsigned char next = 0;
            if (!read_key(next)) continue;
            if (next == '[' || next == 'O') {
                while (read_key(next) && !(next >= 0x40 && next <= 0x7E)) {
                }
            }
            continue;
        }
        // A tab is kept, as the field reader knows it; other control keys are
        // not part of an answer.
        if (key < 32 && key != '\t') continue;
        line.push_back(static_cast<char>(key));
        write_all(STDOUT_FILENO, std::string_view(reinterpret_cast<const char*>(&key), 1));
    }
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
