// Loaded into the program under test (LD_PRELOAD): as soon as the program
// has created its first temporary, and before open returns to it, a SIGTERM
// is sent to it, as a Ctrl-C that comes between the creation of the file and
// its registration for removal would be. Only the first: a later one would
// come while the first is being handled. The program opens its files through
// open, or __open_2 where the checked C library stands in for it.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>

namespace {

bool signalled = false;

bool is_temporary(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    const std::size_t size = std::strlen(name);
    return std::strncmp(name, "stormsewer-", 11) == 0 && size > 4 &&
           std::strcmp(name + size - 4, ".tmp") == 0;
}

int after_open(int descriptor, const char* path, int flags) {
    if (descriptor != -1 && (flags & O_CREAT) != 0 && !signalled && is_temporary(path)) {
        signalled = true;
        ::kill(::getpid(), SIGTERM);
    }
    return descriptor;
}

using Open = int (*)(const char*, int, ...);
using CheckedOpen = int (*)(const char*, int);

int mode_of(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, int) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
    va_list arguments;
    va_start(arguments, flags);
    const int mode = mode_of(flags, arguments);
    va_end(arguments);
    return after_open(real(path, flags, mode), path, flags);
}

int __open_2(const char* path, int flags) {
    static const auto real = reinterpret_cast<CheckedOpen>(::dlsym(RTLD_NEXT, "__open_2"));
    return after_open(real(path, flags), path, flags);
}

}  // extern "C"
