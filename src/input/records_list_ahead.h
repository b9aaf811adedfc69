// The lists of the records made beside their reading: the console's list (the
// surface in m^2, as read) and the report's (in hectares) depend on nothing
// but each record, so a thread of its own renders their rows while the run
// reads the next records. The console gets its rows in order as they are
// made; the report's rows wait for the report, up to a bound of room.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "input/line_storage.h"
#include "text/text_channel.h"

namespace stormsewer {

class RecordsListAhead {
public:
    RecordsListAhead() = default;
    // A run that stops while reading: the thread is stopped and waited for.
    ~RecordsListAhead();
    RecordsListAhead(const RecordsListAhead&) = delete;
    RecordsListAhead& operator=(const RecordsListAhead&) = delete;

    // Begins, for a console of that width (the caller decides whether work
    // beside the run pays). False, with nothing begun, where no thread is to
    // be had: the lists are then written the ordinary way.
    bool start(int console_width);
    bool running() const { return thread_.joinable(); }

    // A record just read, with its surface as read: its rows are made beside.
    // The console's rows made by now go on the console, in order.
    void add(TextChannel& console, const LineRecord& record, float surface_m2);
    // Waits for the rows of every record added and writes the rest of the
    // console's on the console: the console list is then whole.
    void finish_console(TextChannel& console);
    // The report's rows made beside, for the first records, on the report;
    // their number. The report's rows of the records after them are the
    // caller's to write.
    std::size_t write_report_rows(TextChannel& report);

private:
    struct Entry {
        LineRecord record;
        float surface_m2 = 0;
    };

    void render(int console_width);
    void hand_on_batch();
    // The console's rows made so far, on the console; with `all`, after
    // waiting for every record handed on. Rethrows what stopped the thread.
    void write_console_rows(TextChannel& console, bool all);
    void stop();

    std::thread thread_;
    std::vector<Entry> batch_;  // the run's: records not yet handed on

    std::mutex mutex_;
    std::condition_variable changed_;
    // Under the mutex.
    std::vector<Entry> incoming_;  // handed on, not yet taken by the thread
    std::string console_made_;     // the console's rows made, not yet written
    std::size_t handed_on_ = 0;    // records handed on
    std::size_t made_ = 0;         // records whose rows are made
    bool ending_ = false;
    bool ended_ = false;
    std::exception_ptr failure_;

    // The thread's until it ends: the report's rows and their number.
    std::string report_rows_;
    std::size_t report_row_count_ = 0;
};

}  // namespace stormsewer
