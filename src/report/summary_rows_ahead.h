// The rows of the final summary made beside the design: a line's row depends
// on nothing but its record and its result, which do not change once the
// line is designed, so a thread of its own renders each row as soon as its
// line is done, and the end of the run only copies them out.
#pragma once

#include <atomic>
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

class SummaryRowsAhead {
public:
    SummaryRowsAhead() = default;
    // A run that stops before its summary: the thread is stopped and waited for.
    ~SummaryRowsAhead();
    SummaryRowsAhead(const SummaryRowsAhead&) = delete;
    SummaryRowsAhead& operator=(const SummaryRowsAhead&) = delete;

    // Begins rendering the rows of `storage`, which must hold every line's
    // record and stay where it is, its results changed only for lines not
    // yet done (the caller decides whether work beside the run pays). False,
    // with nothing begun, where no thread is to be had.
    bool start(const LineStorage& storage);
    // Line k (counted from 1) is designed: its row can be made. Lines are
    // done in order.
    void line_done(std::size_t k) { done_.store(k, std::memory_order_release); }

    // Of the rows of lines 1 to `count`, all done, those made beside the run,
    // each on the report and then on the console, as write_summary_rows
    // writes them; their number. The caller writes the rest the ordinary
    // way: all of them where none were made (never started, or the thread
    // failed), the lines past the room for rows made ahead on a large system.
    std::size_t write_rows(TextChannel& report, TextChannel& console, std::size_t count);

private:
    void render(const LineStorage& storage);
    // Asks the thread to end once every line done has its row, and waits.
    void finish();

    std::thread thread_;
    std::atomic<std::size_t> done_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool finishing_ = false;  // under the mutex

    // The thread's until it ends: the rows one after the other, each with its
    // line end, and where each ends; what stopped the thread, if anything did.
    std::string rows_;
    std::vector<std::size_t> row_ends_;
    std::exception_ptr failure_;
};

}  // namespace stormsewer
