// stormsewer check [FILE]: the problems of a system file and of the duct
// table of its folder, one "FILE:LINE: message" a line on standard output.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "driver/command_line.h"
#include "text/console.h"

namespace stormsewer {

// Each problem of the system file as "FILE:LINE: message", FILE as given;
// "FILE: cannot be read: <reason>" when it cannot be.
std::vector<std::string> system_file_problems(const std::string& system_file);

// Checks the system file and the circular_duct.dat beside it; 0 when there
// is no problem, 1 otherwise.
int run_check(const CheckRequest& request);

// The problems of the system file a run has opened and is about to read, as
// warnings on standard error ("stormsewer: warning: FILE:LINE: message").
// Where standard output and standard error go to different places nothing
// shows their order, so a system file of ordinary size may be checked beside
// the run, on a thread of its own, while the run reads and designs it; the
// warnings then go out when the run first writes to standard error, waits
// for an answer or ends, whichever comes first. Otherwise the check is made,
// and its warnings written, before the run reads on.
class SystemFileWarnings {
public:
    SystemFileWarnings() = default;
    SystemFileWarnings(const SystemFileWarnings&) = delete;
    SystemFileWarnings& operator=(const SystemFileWarnings&) = delete;
    // A check still going on is waited for; its warnings are told.
    ~SystemFileWarnings();

    // Reads the file from its first byte and leaves it there again, so that
    // the run designs the very bytes checked; nothing is told when it cannot
    // be read (the run tells that itself). The check goes on beside the run
    // when `beside` is true, the file is no larger than BESIDE_LIMIT and a
    // thread can be started. False, with `reason`, when the file cannot be
    // taken back to its first byte.
    bool start(console::ReadableFile& file, const std::string& shown_name, bool beside,
               std::string& reason);
    // Writes the warnings the first time only, once the check has ended.
    // Throws what the check threw (it ran out of memory), the first time only.
    void tell();

    // Beyond this the run and its check would hold the file twice at once.
    static constexpr std::size_t BESIDE_LIMIT = 16 * 1024 * 1024;

private:
    std::thread check_;
    std::vector<std::string> warnings_;
    std::exception_ptr failure_;
    bool told_ = true;
};

}  // namespace stormsewer
