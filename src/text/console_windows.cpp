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

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "text/console.h"
#include "text/temporary_files.h"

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

// False, with errno set, when not every byte could be written.
bool write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        unsigned int chunk =
            bytes.size() > INT_MAX ? INT_MAX : static_cast<unsigned int>(bytes.size());
        int written = _write(descriptor, bytes.data(), chunk);
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string error_text(int error_number) { return std::strerror(error_number); }

// The system's own words for a failed call.
std::string system_error_text(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length)
                                                        : "error " + std::to_string(error);
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

}  // namespace

bool stdin_is_terminal() { return streams().stdin_console; }

bool stdout_is_terminal() { return streams().stdout_console; }

// Not told here: a piped answer not yet read whole is then always a wait.
bool stdin_ready() { return false; }

int width() {
    if (!stdout_is_terminal()) return DEFAULT_WIDTH;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) == 0 ||
        info.dwSize.X <= 0) {
        return DEFAULT_WIDTH;
    }
    return info.dwSize.X;
}

bool write_stdout(std::string_view bytes, std::string& reason) {
    streams();
    if (write_all(STDOUT_DESCRIPTOR, bytes)) return true;
    reason = error_text(errno);
    return false;
}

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
                (void)write_all(STDOUT_DESCRIPTOR, "\b \b");
            }
            continue;
        }
        if (static_cast<unsigned char>(key) < 32) continue;  // not part of an answer
        line.push_back(key);
        // The echo of a key: a console that cannot show it fails at the
        // next write of the run, which is checked.
        (void)write_all(STDOUT_DESCRIPTOR, std::string_view(&key, 1));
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
    (void)write_all(STDERR_DESCRIPTOR, line);  // nowhere left to tell of a failure
}

void write_stderr_lines(std::string_view lines) {
    streams();
    std::string ended;
    ended.reserve(lines.size() + lines.size() / 32);
    for (const char c : lines) {
        if (c == '\n') ended += '\r';
        ended += c;
    }
    (void)write_all(STDERR_DESCRIPTOR, ended);  // nowhere left to tell of a failure
}

void make_closed_pipes_write_errors() {}

void place_large_blocks_alike() {}

bool process_running(std::uint64_t process) {
    if (process > MAXDWORD) return false;
    HANDLE handle =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
    if (handle == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(handle, &code) == 0 || code == STILL_ACTIVE;
    CloseHandle(handle);
    return running;
}

bool name_fits(const std::string& name, std::string& reason) {
    if (GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_FILENAME_EXCED_RANGE) return true;
    reason = system_error_text(error);
    return false;
}

void open_missing_standard_descriptors() {
    for (int descriptor = STDIN_DESCRIPTOR; descriptor <= STDERR_DESCRIPTOR; ++descriptor) {
        // -2: the runtime's mark of a standard stream with no handle; a
        // handle of no known type is one that was closed.
        const intptr_t handle = _get_osfhandle(descriptor);
        if (handle != -1 && handle != -2 && handle != 0) {
            SetLastError(NO_ERROR);
            if (GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_UNKNOWN ||
                GetLastError() == NO_ERROR) {
                continue;
            }
        }
        const int opened =
            _open("NUL", (descriptor == STDIN_DESCRIPTOR ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
        if (opened == -1) continue;
        if (opened != descriptor) {
            _dup2(opened, descriptor);
            _close(opened);
        }
    }
}

struct ReadableFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;  // bytes read since the opening or the last rewind
    ~ReadableFile() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

std::shared_ptr<ReadableFile> open_regular_file(const std::string& name, std::string& reason) {
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = "it is a folder, not a file";
        return nullptr;
    }
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = system_error_text(GetLastError());
        return nullptr;
    }
    auto file = std::make_shared<ReadableFile>();
    file->handle = handle;
    // Devices (NUL, CON, COM1) and pipes are not files of the folder.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        reason = "it is not a regular file (a device or a pipe)";
        return nullptr;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(handle, &size) == 0) {
        reason = system_error_text(GetLastError());
        return nullptr;
    }
    file->size = static_cast<std::uint64_t>(size.QuadPart);
    return file;
}

std::size_t read_file(ReadableFile& file, char* buffer, std::size_t size, std::string& reason) {
    const std::uint64_t left = file.size > file.offset ? file.size - file.offset : 0;
    if (left < size) size = static_cast<std::size_t>(left);
    if (size == 0) return 0;
    const DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    DWORD got = 0;
    if (ReadFile(file.handle, buffer, wanted, &got, nullptr) == 0) {
        const DWORD error = GetLastError();
        if (error != ERROR_HANDLE_EOF) reason = system_error_text(error);
        return 0;
    }
    file.offset += got;
    return got;
}

std::uint64_t size_at_opening(const ReadableFile& file) { return file.size; }

bool read_file_at(ReadableFile& file, std::uint64_t offset, char* buffer, std::size_t size,
                  std::string& reason) {
    while (size > 0) {
        // A read at its own offset: the place of read_file does not move.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
        DWORD got = 0;
        const BOOL read = ReadFile(file.handle, buffer, wanted, &got, &at);
        if (read != 0 && got > 0) {
            buffer += got;
            size -= got;
            offset += got;
            continue;
        }
        const DWORD error = read == 0 ? GetLastError() : ERROR_HANDLE_EOF;
        reason = error == ERROR_HANDLE_EOF ? std::string("the file ends before the bytes written to it")
                                           : system_error_text(error);
        return false;
    }
    // Back to the place read_file had: a synchronous read at an offset moves it.
    LARGE_INTEGER place{};
    place.QuadPart = static_cast<LONGLONG>(file.offset);
    SetFilePointerEx(file.handle, place, nullptr, FILE_BEGIN);
    return true;
}

bool rewind_file(ReadableFile& file, std::string& reason) {
    LARGE_INTEGER start{};
    if (SetFilePointerEx(file.handle, start, nullptr, FILE_BEGIN) == 0) {
        reason = system_error_text(GetLastError());
        return false;
    }
    file.offset = 0;
    return true;
}

LockOutcome lock_exclusively(ReadableFile& file) {
    OVERLAPPED whole_file{};
    if (LockFileEx(file.handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &whole_file) != 0) {
        return LockOutcome::locked;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
        return LockOutcome::held_elsewhere;
    }
    return LockOutcome::locked;  // no locks on this file system: the run goes on unlocked
}

struct WholeFile::Temporary {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string name;
    std::string failure;
    bool removed = false;
};

namespace {

// Temporaries of whole files being written, removed when the console is
// interrupted (Ctrl-C, Ctrl-Break, a closed window); the handler runs on a
// thread of its own, hence the lock.
std::mutex temporaries_lock;
std::vector<std::string> temporaries;

BOOL WINAPI remove_temporaries(DWORD) {
    std::lock_guard<std::mutex> held(temporaries_lock);
    for (const std::string& name : temporaries) DeleteFileA(name.c_str());
    temporaries.clear();
    return FALSE;  // and the default: the program ends
}

void register_temporary(const std::string& name) {
    static const bool installed = SetConsoleCtrlHandler(remove_temporaries, TRUE) != 0;
    (void)installed;
    std::lock_guard<std::mutex> held(temporaries_lock);
    temporaries.push_back(name);
}

void unregister_temporary(const std::string& name) {
    std::lock_guard<std::mutex> held(temporaries_lock);
    for (auto at = temporaries.begin(); at != temporaries.end(); ++at) {
        if (*at == name) {
            temporaries.erase(at);
            return;
        }
    }
}

// The temporary takes the final name, replacing a file or a link of that
// name. No fallback deletes the name first: Wine shows a POSIX link as the
// file it points to, and deleting it there could delete that file.
bool rename_onto(const std::string& temporary, const std::string& name) {
    return MoveFileExA(temporary.c_str(), name.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool create_temporary(const std::string& beside, WholeFile::Temporary& temporary,
                      std::string& reason) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporary_name(beside, GetCurrentProcessId(), attempt);
        // CREATE_NEW: never a file or a link that was there.
        // Shared for deletion only, so that it can be renamed while open.
        HANDLE handle =
            CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            reason = system_error_text(error);
            return false;
        }
        temporary.handle = handle;
        temporary.name = std::move(name);
        register_temporary(temporary.name);
        return true;
    }
    reason = system_error_text(ERROR_FILE_EXISTS);
    return false;
}

void remove_temporary(WholeFile::Temporary& temporary) {
    if (temporary.handle != INVALID_HANDLE_VALUE) CloseHandle(temporary.handle);
    temporary.handle = INVALID_HANDLE_VALUE;
    if (!temporary.removed) DeleteFileA(temporary.name.c_str());
    temporary.removed = true;
    unregister_temporary(temporary.name);
}

}  // namespace

WholeFile::WholeFile() = default;

WholeFile::~WholeFile() { abandon(); }

bool WholeFile::begin(const std::string& beside, std::string& reason) {
    abandon();
    auto temporary = std::make_unique<Temporary>();
    if (!create_temporary(beside, *temporary, reason)) return false;
    temporary_ = std::move(temporary);
    return true;
}

bool WholeFile::is_open() const { return temporary_ != nullptr; }

std::string WholeFile::failure() const { return temporary_ ? temporary_->failure : std::string(); }

void WholeFile::write(std::string_view bytes) {
    if (!temporary_ || !temporary_->failure.empty()) return;
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (WriteFile(temporary_->handle, bytes.data(), chunk, &written, nullptr) == 0 ||
            written == 0) {
            fail(system_error_text(GetLastError()));
            return;
        }
        bytes.remove_prefix(written);
    }
}

void WholeFile::fail(std::string reason) {
    if (!temporary_ || !temporary_->failure.empty()) return;
    temporary_->failure = std::move(reason);
    // The space it took goes back at once: a full disk may still have room
    // for the report.
    remove_temporary(*temporary_);
}

void WholeFile::start_writeback() {}

bool WholeFile::commit(const std::string& name, std::string& reason) {
    if (!temporary_) {
        reason = "nothing was written";
        return false;
    }
    Temporary& temporary = *temporary_;
    if (temporary.failure.empty() && FlushFileBuffers(temporary.handle) == 0) {
        temporary.failure = system_error_text(GetLastError());
    }
    if (temporary.failure.empty()) {
        HANDLE handle = temporary.handle;
        temporary.handle = INVALID_HANDLE_VALUE;
        if (CloseHandle(handle) == 0) temporary.failure = system_error_text(GetLastError());
    }
    if (temporary.failure.empty() && !rename_onto(temporary.name, name)) {
        temporary.failure = system_error_text(GetLastError());
    }
    if (!temporary.failure.empty()) {
        reason = temporary.failure;
        abandon();
        return false;
    }
    unregister_temporary(temporary.name);
    temporary_.reset();
    return true;
}

void WholeFile::abandon() {
    if (!temporary_) return;
    remove_temporary(*temporary_);
    temporary_.reset();
}

std::shared_ptr<ReadableFile> WholeFile::reader(std::string& reason) const {
    if (!temporary_ || temporary_->handle == INVALID_HANDLE_VALUE) {
        reason = temporary_ && !temporary_->failure.empty() ? temporary_->failure
                                                            : std::string("nothing was written");
        return nullptr;
    }
    HANDLE process = GetCurrentProcess();
    HANDLE handle = INVALID_HANDLE_VALUE;
    LARGE_INTEGER size{};
    if (DuplicateHandle(process, temporary_->handle, process, &handle, GENERIC_READ, FALSE, 0) ==
            0 ||
        GetFileSizeEx(handle, &size) == 0) {
        reason = system_error_text(GetLastError());
        if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
        return nullptr;
    }
    auto file = std::make_shared<ReadableFile>();
    file->handle = handle;
    file->size = static_cast<std::uint64_t>(size.QuadPart);
    return file;
}

std::FILE* create_new_file(const std::string& name, std::string& reason) {
    WholeFile::Temporary temporary;
    if (!create_temporary(name, temporary, reason)) return nullptr;
    if (!rename_onto(temporary.name, name)) {
        reason = system_error_text(GetLastError());
        remove_temporary(temporary);
        return nullptr;
    }
    unregister_temporary(temporary.name);
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(temporary.handle), _O_WRONLY | _O_BINARY);
    if (descriptor == -1) {
        reason = error_text(errno);
        CloseHandle(temporary.handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        reason = error_text(errno);
        _close(descriptor);
    }
    return file;
}

}  // namespace stormsewer::console
