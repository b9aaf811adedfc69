// The console platform layer: the few things the program needs from the
// terminal, one implementation for POSIX and one for Windows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace stormsewer::console {

// Standard input is "an interactive console" exactly when it is a terminal.
bool stdin_is_terminal();
bool stdout_is_terminal();

// Columns of the terminal when standard output is one (80 when the system
// reports none); 80 otherwise.
int width();

// The bytes that clear a terminal screen and home the cursor: ESC [H ESC [2J.
inline constexpr std::string_view CLEAR_SEQUENCE = "\x1b[H\x1b[2J";

// Writes raw bytes to standard output, unchanged (no line-end translation).
void write_stdout(std::string_view bytes);
void flush_stdout();

// One line typed at the terminal, without its line end; nullopt once the
// input has ended. Editing and echo are the terminal's own.
std::optional<std::string> read_typed_line();

// Raw bytes of standard input, for answers piped from a file: up to `size`
// bytes into `buffer`; 0 at the end of the input.
std::size_t read_stdin(char* buffer, std::size_t size);

// Writes a message line to standard error.
void write_stderr_line(std::string_view message);

}  // namespace stormsewer::console
