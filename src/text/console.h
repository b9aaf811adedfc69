// The console platform layer: the few things the program needs from the
// terminal, one implementation for POSIX and one for Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace stormsewer::console {

// Standard input is "an interactive console" exactly when it is a terminal.
bool stdin_is_terminal();
bool stdout_is_terminal();

// The width of a console whose size cannot be told.
inline constexpr int DEFAULT_WIDTH = 80;

// Columns of the terminal when standard output is one (DEFAULT_WIDTH when
// the system reports none); DEFAULT_WIDTH otherwise.
int width();

// The bytes that clear a terminal screen and home the cursor: ESC [H ESC [2J.
inline constexpr std::string_view CLEAR_SEQUENCE = "\x1b[H\x1b[2J";

// Writes raw bytes to standard output, unchanged (no line-end translation)
// and at once: nothing is kept back to flush later.
// False when they could not all be written (a full device, a closed pipe);
// `reason` then says why.
bool write_stdout(std::string_view bytes, std::string& reason);

// One line typed at the terminal, without its line end; nullopt once the
// input has ended. Editing and echo are the terminal's own.
std::optional<std::string> read_typed_line();

// Raw bytes of standard input, for answers piped from a file: up to `size`
// bytes into `buffer`; 0 at the end of the input.
std::size_t read_stdin(char* buffer, std::size_t size);

// Whether a read of standard input would return at once: bytes are there,
// or the input has ended. False when it would wait, and when that cannot be
// told.
bool stdin_ready();

// Writes a message line to standard error.
void write_stderr_line(std::string_view message);
// Writes message lines to standard error in one write: `lines` holds them
// each ended by LF, and each is ended there as write_stderr_line ends it.
void write_stderr_lines(std::string_view lines);

// Standard input, output and error that are closed at start are opened on
// the null device, so that no file the run opens takes their place (a
// report opened as standard output would get the console mixed into it).
void open_missing_standard_descriptors();

// A reader that goes away (a closed pipe on standard output) makes the next
// write fail, with its reason, instead of ending the run by a signal
// (SIGPIPE ignored): the run stops as on any failed write, with its message,
// and removes its temporaries. Nothing to do on Windows.
void make_closed_pipes_write_errors();

// Large blocks (the output blocks of 256 KiB among them) each get memory of
// their own from the system, at the same place within a page, whatever was
// allocated and freed before: where the allocator otherwise put a block just
// short of a page boundary, the system's copy of each block written took
// twice as long. Nothing to do on Windows.
void place_large_blocks_alike();

// ---- Files of the run's folder ----

// An input file, opened once for reading. Opening never blocks: anything but
// a regular file (a FIFO, a device, a folder) is refused at once.
struct ReadableFile;

// Null when the file cannot be opened or is not a regular file; `reason`
// then says why.
std::shared_ptr<ReadableFile> open_regular_file(const std::string& name, std::string& reason);
// Up to `size` bytes; 0 at the end of the file, and also on a read error,
// which `reason` then holds. Never past the size noted at the opening: bytes
// added to the file meanwhile are not part of the system the run read.
std::size_t read_file(ReadableFile& file, char* buffer, std::size_t size, std::string& reason);
// The size noted at the opening.
std::uint64_t size_at_opening(const ReadableFile& file);
// Back to the first byte, to read the same open file once more; false, with
// `reason`, when the file cannot be read again.
bool rewind_file(ReadableFile& file, std::string& reason);
// Exactly `size` bytes from `offset` on, whatever the place of the reads
// (read_file's place does not move); false, with `reason`, on a read error
// or when the file ends before them.
bool read_file_at(ReadableFile& file, std::uint64_t offset, char* buffer, std::size_t size,
                  std::string& reason);

enum class LockOutcome { locked, held_elsewhere };
// An exclusive lock on the file (flock on POSIX, LockFileEx on Windows),
// taken without waiting and held until the file is closed: one run at a time
// designs the system of a folder. A file system without locks counts as
// locked.
LockOutcome lock_exclusively(ReadableFile& file);

// Whether the process of that number runs (one of another user's counts);
// true when that cannot be told.
bool process_running(std::uint64_t process);

// Whether a file of that name can be made in its folder as far as its name
// goes: false, with `reason`, when the name is too long for the file system.
// Nothing is made or changed.
bool name_fits(const std::string& name, std::string& reason);

// A file the user keeps, written whole or not at all. The bytes go to a new
// temporary file in the same folder, created exclusively (so never through a
// link planted under its name); commit flushes it to the disk and renames it
// to the final name, which replaces a file or a link of that name without
// writing through it. Until then the final name is untouched. The temporary
// is removed when the writing fails, when the WholeFile is abandoned or
// destroyed uncommitted, and when the run is interrupted by SIGINT, SIGTERM
// or SIGHUP (Ctrl-C, Ctrl-Break or a closed console window on Windows).
// A failed write removes the temporary at once (its space goes back) and is
// kept: later writes do nothing and commit reports it.
class WholeFile {
public:
    WholeFile();
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Creates the temporary in the folder of `beside` (a file name of that
    // folder: the final name, say).
    bool begin(const std::string& beside, std::string& reason);
    bool is_open() const;
    void write(std::string_view bytes);
    // Why the file cannot be whole: the first failed write or the failure of
    // its source; empty while nothing has failed.
    std::string failure() const;
    // The file cannot be whole (its source failed): commit refuses, with
    // this reason.
    void fail(std::string reason);
    // The bytes written so far start on their way to the disk, without
    // waiting for them: the commit's wait for them is then shorter.
    void start_writeback();
    // The bytes written so far become the file `name`; false, with the
    // temporary removed, when any write, the flush, the close or the rename
    // failed.
    bool commit(const std::string& name, std::string& reason);
    // Removes the temporary; the final name is left as it was.
    void abandon();
    // A reader of the bytes written so far (read_file_at), which stays
    // readable after the commit or the abandon; null, with `reason`, when the
    // file failed or the reader cannot be made. Made once the writing is
    // done: nothing is written after it (on Windows it shares the place of
    // the writes, which its reads move).
    std::shared_ptr<ReadableFile> reader(std::string& reason) const;

    struct Temporary;

private:
    std::unique_ptr<Temporary> temporary_;
};

// A new, empty file for writing as it goes (the report): created as a
// temporary and renamed at once onto `name`, so that a file or a link of that
// name is replaced, never written through or truncated. Binary mode. Null
// with `reason` when it cannot be made.
std::FILE* create_new_file(const std::string& name, std::string& reason);

}  // namespace stormsewer::console
