#include "input/records_list_ahead.h"

#include <system_error>
#include <utility>

#include "input/line_records.h"

namespace stormsewer {

namespace {

// Records handed to the thread at once: a wake of the thread for each few
// hundred records, not for each.
constexpr std::size_t BATCH = 512;
// Records handed on and not yet made, at most: a thread that falls behind
// holds the reading back rather than a growing heap of records.
constexpr std::size_t MOST_WAITING = 4 * BATCH;
// The report's rows made ahead take at most this room (about 7,000
// records); those of the records after them are made when the report is
// written, so that a large system's run holds no more than this besides:
// the report's rows wait while the records are read, when the run holds the
// most (the check beside it holds the whole file).
constexpr std::size_t MOST_REPORT_ROOM = 512 * 1024;
// The rows go into blocks of this size, as a channel gathers its bytes.
constexpr std::size_t RENDER_BLOCK = 64 * 1024;

}  // namespace

RecordsListAhead::~RecordsListAhead() { stop(); }

bool RecordsListAhead::start(int console_width) {
    if (thread_.joinable()) return false;
    try {
        batch_.reserve(BATCH);
        thread_ = std::thread([this, console_width] { render(console_width); });
    } catch (const std::system_error&) {
        return false;  // no thread to be had: the lists are written as read
    }
    return true;
}

void RecordsListAhead::render(int console_width) {
    try {
        TextChannel console = memory_channel_in_blocks(console_width, RENDER_BLOCK);
        TextChannel report = memory_channel_in_blocks(0, RENDER_BLOCK);
        report.pending.reserve(MOST_REPORT_ROOM + RENDER_BLOCK);
        std::vector<Entry> working;
        while (true) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !incoming_.empty() || ending_; });
                if (incoming_.empty()) break;  // ending, every record made
                std::swap(working, incoming_);
            }
            for (const Entry& entry : working) {
                write_lines_summary_row(console, entry.record, entry.surface_m2);
                if (report.pending.size() + report.block_used < MOST_REPORT_ROOM) {
                    write_lines_summary_row(report, entry.record, entry.record.surface_ha);
                    ++report_row_count_;
                }
            }
            flush_channel(console);
            {
                std::lock_guard lock(mutex_);
                console_made_.append(console.pending);
                made_ += working.size();
            }
            changed_.notify_all();
            console.pending.clear();
            working.clear();
        }
        flush_channel(report);
        report_rows_ = std::move(report.pending);
    } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

void RecordsListAhead::hand_on_batch() {
    if (batch_.empty()) return;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return handed_on_ - made_ < MOST_WAITING || ended_; });
        handed_on_ += batch_.size();
        if (incoming_.empty()) {
            std::swap(incoming_, batch_);
        } else {
            for (Entry& entry : batch_) incoming_.push_back(std::move(entry));
        }
    }
    changed_.notify_all();
    batch_.clear();
}

void RecordsListAhead::add(TextChannel& console, const LineRecord& record, float surface_m2) {
    batch_.push_back(Entry{record, surface_m2});
    if (batch_.size() < BATCH) return;
    hand_on_batch();
    write_console_rows(console, false);
}

void RecordsListAhead::write_console_rows(TextChannel& console, bool all) {
    std::string rows;
    {
        std::unique_lock lock(mutex_);
        if (all) changed_.wait(lock, [this] { return made_ == handed_on_ || ended_; });
        if (failure_) std::rethrow_exception(failure_);
        std::swap(rows, console_made_);
    }
    if (!rows.empty()) write_text(console, rows, Separator::stay);
}

void RecordsListAhead::finish_console(TextChannel& console) {
    hand_on_batch();
    write_console_rows(console, true);
}

std::size_t RecordsListAhead::write_report_rows(TextChannel& report) {
    if (!thread_.joinable()) return 0;
    stop();
    if (failure_) return 0;
    if (!report_rows_.empty()) write_text(report, report_rows_, Separator::stay);
    return report_row_count_;
}

void RecordsListAhead::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

}  // namespace stormsewer
