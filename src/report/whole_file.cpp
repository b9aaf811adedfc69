/*
 * Writes bytes under a temporary name beside the target, syncs and closes that file, and only then
 * renames it onto the target. Until the rename succeeds the target is untouched, and a failure
 * after the temporary was created tries to remove it. The platform differences sit in create_new,
 * write_some and finish, which report errors through errno.
 */
#include "report/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace stormsewer {

namespace {

#ifdef _WIN32
int create_new(const char* path) {
    return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
// _write takes an unsigned count and returns an int, so one call is capped at 1 GiB; write_all
// loops for the rest.
long write_some(int file, const char* data, std::size_t size) {
    return _write(file, data, static_cast<unsigned>(size > 1u << 30 ? 1u << 30 : size));
}
bool finish(int file) { return _commit(file) == 0 && _close(file) == 0; }
#else
int create_new(const char* path) {
    // O_EXCL with O_CREAT never follows a link: a link of that name fails.
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
long write_some(int file, const char* data, std::size_t size) {
    return static_cast<long>(write(file, data, size));
}
// Closes even when the sync failed, so the descriptor is not leaked.
bool finish(int file) {
    const bool synced = fsync(file) == 0;
    return close(file) == 0 && synced;
}
#endif

constexpr int NAME_ATTEMPTS = 16;

// ".<name>.<random>.tmp" beside the target, so that the rename stays within
// one folder and one file system.
std::filesystem::path temporary_beside(const std::filesystem::path& target, unsigned number) {
    std::string name = ".";
    name.append(target.filename().string())
        .append(".")
        .append(std::to_string(number))
        .append(".tmp");
    std::filesystem::path temporary = target;
    temporary.replace_filename(name);
    return temporary;
}

bool write_all(int file, std::string_view bytes) {
    while (!bytes.empty()) {
        const long written = write_some(file, bytes.data(), bytes.size());
        // A signal interrupted the call before any byte went out, so the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        // A write may be short: 100 bytes with 60 taken leaves 40 for the next round.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool write_file_whole(const std::string& name, std::string_view bytes, std::string& reason) {
    const std::filesystem::path target(name);
    std::random_device seed;
    std::mt19937 numbers(seed());

    std::filesystem::path temporary;
    int file = -1;
    for (int attempt = 0; attempt < NAME_ATTEMPTS && file < 0; ++attempt) {
        temporary = temporary_beside(target, static_cast<unsigned>(numbers()));
        file = create_new(temporary.string().c_str());
        // Only a name already taken is worth a new number; other errors end the attempts.
        if (file < 0 && errno != EEXIST) break;
    }
    if (file < 0) {
        reason = std::strerror(errno);
        return false;
    }

    const bool written = write_all(file, bytes);
    // Saved now because finish may overwrite errno.
    const int write_error = errno;
    const bool closed = finish(file);
    if (!written || !closed) {
        reason = std::strerror(written ? errno : write_error);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }

    std::error_code error;
    // The file is already closed here, so the target name never shows partly written bytes.
    std::filesystem::rename(temporary, target, error);
    if (error) {
        reason = error.message();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

}  // namespace stormsewer
