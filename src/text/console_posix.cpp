// The console on POSIX systems: a terminal is told by isatty, its width by
// TIOCGWINSZ. Also the files of the run's folder: inputs opened without
// blocking and locked, outputs created new and written whole.
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "text/console.h"
#include "text/temporary_files.h"

namespace stormsewer::console {

bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) != 0; }

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) != 0; }

int width() {
    if (!stdout_is_terminal()) return DEFAULT_WIDTH;
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return DEFAULT_WIDTH;
    return size.ws_col;
}

namespace {

// False, with errno set, when not every byte could be written.
bool write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string error_text(int error_number) { return std::strerror(error_number); }

}  // namespace

bool write_stdout(std::string_view bytes, std::string& reason) {
    if (write_all(STDOUT_FILENO, bytes)) return true;
    reason = error_text(errno);
    return false;
}

namespace {

// The terminal's settings while a line is typed, restored on every way out,
// a signal included, and set again when the run is continued after a stop
// (Ctrl-Z and fg), since the shell puts its own settings back meanwhile.
termios saved_settings{};
termios key_settings{};
volatile sig_atomic_t settings_changed = 0;
volatile sig_atomic_t typing = 0;

// Temporaries of whole files being written, removed if the run is killed.
constexpr int MAX_TEMPORARIES = 8;
constexpr std::size_t MAX_TEMPORARY_NAME = 1024;
char temporary_names[MAX_TEMPORARIES][MAX_TEMPORARY_NAME];
volatile sig_atomic_t temporary_used[MAX_TEMPORARIES];
int temporaries_pending = 0;

void restore_settings() {
    if (settings_changed) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    settings_changed = 0;
}

void remove_temporaries() {
    for (int slot = 0; slot < MAX_TEMPORARIES; ++slot) {
        if (temporary_used[slot]) ::unlink(temporary_names[slot]);
    }
}

// A handler leaves errno as it found it: the run may be between a failed
// call and its reading of errno when the signal comes.
struct KeptErrno {
    int saved = errno;
    ~KeptErrno() { errno = saved; }
};

// Everything here is safe in a signal handler.
void restore_and_reraise(int signal_number) {
    const KeptErrno kept;
    restore_settings();
    remove_temporaries();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

volatile sig_atomic_t continued = 0;

void set_key_settings_again() {
    if (!typing) return;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &key_settings) == 0) settings_changed = 1;
}

// Ctrl-Z: the terminal's settings go back, and the run stops at once, here in
// the handler (SIGTSTP unblocked, so the raise stops before it returns). A
// shell that watches a parent of the run (a subshell, a script) may continue
// the job before the run has stopped: a SIGCONT that came first continues
// nothing, so the run then does not stop at all.
void stop_typing(int) {
    const KeptErrno kept;
    continued = 0;
    restore_settings();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop_signal;
    sigemptyset(&stop_signal);
    sigaddset(&stop_signal, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop_signal, nullptr);
    if (!continued) std::raise(SIGTSTP);
    // Continued: the key settings again, whenever the SIGCONT came.
    std::signal(SIGTSTP, stop_typing);
    set_key_settings_again();
}

void continue_typing(int) {
    const KeptErrno kept;
    continued = 1;
    set_key_settings_again();
    if (typing) std::signal(SIGTSTP, stop_typing);
}

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Each signal's disposition before the run first handled it: put back when
// no handler of ours is needed. A signal the run was started with ignored
// (nohup, a background job) stays ignored.
struct sigaction& original_disposition(int signal_number) {
    static bool known[NSIG] = {};
    static struct sigaction original[NSIG];
    if (!known[signal_number]) {
        ::sigaction(signal_number, nullptr, &original[signal_number]);
        known[signal_number] = true;
    }
    return original[signal_number];
}

void set_handler(int signal_number, bool ours, void (*handler)(int)) {
    const struct sigaction& original = original_disposition(signal_number);
    if (original.sa_handler == SIG_IGN) return;
    if (ours) {
        std::signal(signal_number, handler);
    } else {
        ::sigaction(signal_number, &original, nullptr);
    }
}

// Our handlers while a line is typed or a temporary exists, the ones from
// before otherwise.
void update_signal_handlers() {
    const bool ending_needed = typing || temporaries_pending > 0;
    for (int signal_number : ENDING_SIGNALS) {
        set_handler(signal_number, ending_needed, restore_and_reraise);
    }
    set_handler(SIGTSTP, typing, stop_typing);
    set_handler(SIGCONT, typing, continue_typing);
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
        key_settings = settings;
        typing = 1;
        update_signal_handlers();
        if (::tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0) return;
        settings_changed = 1;
        active = true;
    }
    ~TypedLineMode() {
        typing = 0;
        restore_settings();
        update_signal_handlers();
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
    (void)write_all(STDOUT_FILENO, "\b \b");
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
        // The echo of a key: a console that cannot show it fails at the
        // next write of the run, which is checked.
        (void)write_all(STDOUT_FILENO, std::string_view(reinterpret_cast<const char*>(&key), 1));
    }
}

std::size_t read_stdin(char* buffer, std::size_t size) {
    while (true) {
        ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got < 0 && errno == EINTR) continue;
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

bool stdin_ready() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    while (true) {
        const int ready = ::poll(&input, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0 && (input.revents & (POLLIN | POLLHUP)) != 0;
    }
}

void write_stderr_line(std::string_view message) {
    std::string line(message);
    line.push_back('\n');
    (void)write_all(STDERR_FILENO, line);  // nowhere left to tell of a failure
}

void open_missing_standard_descriptors() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is the closed one.
        const int opened = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != -1 && opened != descriptor) ::close(opened);
    }
}

void write_stderr_lines(std::string_view lines) {
    (void)write_all(STDERR_FILENO, lines);  // nowhere left to tell of a failure
}

void make_closed_pipes_write_errors() { std::signal(SIGPIPE, SIG_IGN); }

void place_large_blocks_alike() {
#if defined(__GLIBC__)
    // A threshold set once stays: the allocator no longer raises it when a
    // large block is freed, which would move later blocks onto its heap.
    constexpr int LARGE_BLOCK = 128 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK);
#endif
}

bool process_running(std::uint64_t process) {
    const auto id = static_cast<pid_t>(process);
    if (id <= 0 || static_cast<std::uint64_t>(id) != process) return false;
    return ::kill(id, 0) == 0 || errno != ESRCH;
}

bool name_fits(const std::string& name, std::string& reason) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) == 0 || errno != ENAMETOOLONG) return true;
    reason = error_text(ENAMETOOLONG);
    return false;
}

struct ReadableFile {
    int descriptor = -1;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;  // bytes read since the opening or the last rewind
    ~ReadableFile() {
        if (descriptor != -1) ::close(descriptor);
    }
};

std::shared_ptr<ReadableFile> open_regular_file(const std::string& name, std::string& reason) {
    // O_NONBLOCK: a FIFO without a writer would otherwise hold the open.
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor == -1) {
        reason = error_text(errno);
        return nullptr;
    }
    auto file = std::make_shared<ReadableFile>();
    file->descriptor = descriptor;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        reason = error_text(errno);
        return nullptr;
    }
    if (S_ISDIR(status.st_mode)) {
        reason = "it is a folder, not a file";
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = "it is not a regular file (a FIFO, a socket or a device)";
        return nullptr;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags != -1) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    file->size = static_cast<std::uint64_t>(status.st_size);
    return file;
}

std::size_t read_file(ReadableFile& file, char* buffer, std::size_t size, std::string& reason) {
    const std::uint64_t left = file.size > file.offset ? file.size - file.offset : 0;
    if (left < size) size = static_cast<std::size_t>(left);
    if (size == 0) return 0;
    while (true) {
        const ssize_t got = ::read(file.descriptor, buffer, size);
        if (got >= 0) {
            file.offset += static_cast<std::uint64_t>(got);
            return static_cast<std::size_t>(got);
        }
        if (errno == EINTR) continue;
        reason = error_text(errno);
        return 0;
    }
}

std::uint64_t size_at_opening(const ReadableFile& file) { return file.size; }

bool rewind_file(ReadableFile& file, std::string& reason) {
    if (::lseek(file.descriptor, 0, SEEK_SET) != 0) {
        reason = error_text(errno);
        return false;
    }
    file.offset = 0;
    return true;
}

bool read_file_at(ReadableFile& file, std::uint64_t offset, char* buffer, std::size_t size,
                  std::string& reason) {
    while (size > 0) {
        const ssize_t got = ::pread(file.descriptor, buffer, size, static_cast<off_t>(offset));
        if (got > 0) {
            buffer += got;
            size -= static_cast<std::size_t>(got);
            offset += static_cast<std::uint64_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        reason = got == 0 ? std::string("the file ends before the bytes written to it")
                          : error_text(errno);
        return false;
    }
    return true;
}

LockOutcome lock_exclusively(ReadableFile& file) {
    while (::flock(file.descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return LockOutcome::held_elsewhere;
        break;  // no locks on this file system: the run goes on unlocked
    }
    return LockOutcome::locked;
}

struct WholeFile::Temporary {
    int descriptor = -1;
    int slot = -1;
    std::string name;
    std::string failure;  // the first failed write
    bool removed = false;
};

namespace {

// Creates a new temporary in the folder of `beside`, registered for removal on a
// signal. The signals wait meanwhile, so none can come between the creation
// and the registration.
bool create_temporary(const std::string& beside, WholeFile::Temporary& temporary,
                      std::string& reason) {
    sigset_t ending{};
    sigset_t previous{};
    sigemptyset(&ending);
    for (int signal_number : ENDING_SIGNALS) sigaddset(&ending, signal_number);
    ::sigprocmask(SIG_BLOCK, &ending, &previous);

    int slot = 0;
    while (slot < MAX_TEMPORARIES && temporary_used[slot]) ++slot;
    bool created = false;
    if (slot == MAX_TEMPORARIES) {
        reason = "too many files being written at once";
    } else {
        for (int attempt = 0; attempt < 100 && !created; ++attempt) {
            std::string name =
                temporary_name(beside, static_cast<std::uint64_t>(::getpid()), attempt);
            if (name.size() >= MAX_TEMPORARY_NAME) {
                reason = error_text(ENAMETOOLONG);
                break;
            }
            // O_EXCL and O_NOFOLLOW: never a file or a link that was there.
            constexpr int NEW_FILE_ONLY =
                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
            const int descriptor = ::open(name.c_str(), NEW_FILE_ONLY, 0666);
            if (descriptor == -1) {
                if (errno == EEXIST) continue;
                reason = error_text(errno);
                break;
            }
            std::memcpy(temporary_names[slot], name.c_str(), name.size() + 1);
            temporary_used[slot] = 1;
            ++temporaries_pending;
            temporary.descriptor = descriptor;
            temporary.slot = slot;
            temporary.name = std::move(name);
            created = true;
        }
        if (!created && reason.empty()) reason = error_text(EEXIST);
    }
    if (created) update_signal_handlers();
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return created;
}

void release_slot(WholeFile::Temporary& temporary) {
    if (temporary.slot < 0) return;
    temporary_used[temporary.slot] = 0;
    temporary.slot = -1;
    --temporaries_pending;
    update_signal_handlers();
}

void remove_temporary(WholeFile::Temporary& temporary) {
    if (temporary.descriptor != -1) ::close(temporary.descriptor);
    temporary.descriptor = -1;
    if (!temporary.removed) ::unlink(temporary.name.c_str());
    temporary.removed = true;
    release_slot(temporary);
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
    if (!write_all(temporary_->descriptor, bytes)) fail(error_text(errno));
}

void WholeFile::fail(std::string reason) {
    if (!temporary_ || !temporary_->failure.empty()) return;
    temporary_->failure = std::move(reason);
    // The space it took goes back at once: a full disk may still have room
    // for the report.
    remove_temporary(*temporary_);
}

void WholeFile::start_writeback() {
    if (!temporary_ || !temporary_->failure.empty() || temporary_->descriptor == -1) return;
#if defined(__linux__)
    // Only a hint: a failure here shows again at the commit's fsync.
    (void)::sync_file_range(temporary_->descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool WholeFile::commit(const std::string& name, std::string& reason) {
    if (!temporary_) {
        reason = "nothing was written";
        return false;
    }
    Temporary& temporary = *temporary_;
    // A full disk may show only when the data reach it: at fsync or close.
    if (temporary.failure.empty() && ::fsync(temporary.descriptor) != 0 && errno != EINVAL) {
        temporary.failure = error_text(errno);
    }
    if (temporary.failure.empty()) {
        const int descriptor = temporary.descriptor;
        temporary.descriptor = -1;
        if (::close(descriptor) != 0) temporary.failure = error_text(errno);
    }
    if (temporary.failure.empty() && ::rename(temporary.name.c_str(), name.c_str()) != 0) {
        temporary.failure = error_text(errno);
    }
    if (!temporary.failure.empty()) {
        reason = temporary.failure;
        abandon();
        return false;
    }
    release_slot(temporary);
    temporary_.reset();
    return true;
}

void WholeFile::abandon() {
    if (!temporary_) return;
    remove_temporary(*temporary_);
    temporary_.reset();
}

std::shared_ptr<ReadableFile> WholeFile::reader(std::string& reason) const {
    if (!temporary_ || temporary_->descriptor == -1) {
        reason = temporary_ && !temporary_->failure.empty() ? temporary_->failure
                                                            : std::string("nothing was written");
        return nullptr;
    }
    const int descriptor = ::fcntl(temporary_->descriptor, F_DUPFD_CLOEXEC, 0);
    struct stat status {};
    if (descriptor == -1 || ::fstat(descriptor, &status) != 0) {
        reason = error_text(errno);
        if (descriptor != -1) ::close(descriptor);
        return nullptr;
    }
    auto file = std::make_shared<ReadableFile>();
    file->descriptor = descriptor;
    file->size = static_cast<std::uint64_t>(status.st_size);
    return file;
}

std::FILE* create_new_file(const std::string& name, std::string& reason) {
    WholeFile::Temporary temporary;
    if (!create_temporary(name, temporary, reason)) return nullptr;
    if (::rename(temporary.name.c_str(), name.c_str()) != 0) {
        reason = error_text(errno);
        remove_temporary(temporary);
        return nullptr;
    }
    release_slot(temporary);
    std::FILE* file = ::fdopen(temporary.descriptor, "wb");
    if (file == nullptr) {
        reason = error_text(errno);
        ::close(temporary.descriptor);
    }
    return file;
}

}  // namespace stormsewer::console
