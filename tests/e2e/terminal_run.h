// Runs build/stormsewer at a pseudo-terminal, as a user at a real terminal
// would: standard input and output are the terminal, the answers are typed
// as keys (each line ended by Enter), standard error goes to a file.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "program_run.h"

namespace e2e {

struct TerminalRun : ProgramRun {
    bool hung_up = false;  // the terminal was closed while the program waited
};

// Types `typed` (one answer a line) into the program and reads the terminal
// until the program ends. When `close_when` is given and becomes true while
// the program runs, the terminal is closed, as when its window is closed.
inline TerminalRun run_at_terminal(const std::filesystem::path& folder,
                                   const std::vector<std::string>& typed,
                                   const std::vector<std::string>& arguments = {},
                                   const std::function<bool()>& close_when = {}) {
    TerminalRun run;
    run.folder = folder;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return run;
    const std::string slave_name = ::ptsname(master);
    const std::string binary = program_path();
    const std::string errors_path = (folder / "run.stderr").string();

    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int slave = ::open(slave_name.c_str(), O_RDWR);
        if (slave < 0) ::_exit(127);
        ::ioctl(slave, TIOCSCTTY, 0);
        winsize size{};
        size.ws_row = 40;
        size.ws_col = 100;
        ::ioctl(slave, TIOCSWINSZ, &size);
        // Keys reach the program as typed, and only the program echoes them,
        // whenever they are typed; what it writes arrives unchanged (its line
        // ends are CR LF already).
        termios settings{};
        ::tcgetattr(slave, &settings);
        settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        ::tcsetattr(slave, TCSANOW, &settings);
        const int errors = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        ::dup2(errors, STDERR_FILENO);
        ::close(slave);
        ::close(errors);
        ::close(master);
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }

    // Every answer is typed at once: the terminal holds the keys until the
    // program reads them.
    std::string keys;
    for (const auto& line : typed) keys += line + "\r";
    for (std::size_t sent = 0; sent < keys.size();) {
        const ssize_t n = ::write(master, keys.data() + sent, keys.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool open = true;
    while (open) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            break;
        }
        pollfd ready{master, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 20);
        if (polled > 0) {
            char block[4096];
            const ssize_t n = ::read(master, block, sizeof block);
            if (n <= 0) break;  // the program closed the terminal: it ended
            run.console.append(block, static_cast<std::size_t>(n));
        } else if (polled == 0 && close_when && close_when()) {
            run.hung_up = true;
            open = false;
        }
    }
    ::close(master);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = file_bytes(folder / "run.stderr");
    return run;
}

}  // namespace e2e
