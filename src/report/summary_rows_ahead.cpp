#include "report/summary_rows_ahead.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <system_error>

#include "report/final_summary.h"

namespace stormsewer {

namespace {

// The rows go into blocks of this size, as a channel gathers its bytes.
constexpr std::size_t RENDER_BLOCK = 64 * 1024;
// The rows made ahead take at most this room (about 26,000 lines); the rows
// of the lines after them are made at the end, so that a large system's run
// holds no more than this besides its lines.
constexpr std::size_t MOST_ROOM = 2 * 1024 * 1024;
// How long the thread sleeps when it has caught up with the design: the
// design tells it nothing line by line, which would cost a system call a
// line. Each sleep that finds no line done doubles the next one, up to the
// longest: a design that waits on a user at a terminal wakes it seldom.
constexpr auto CAUGHT_UP_SLEEP = std::chrono::milliseconds(1);
constexpr auto LONGEST_SLEEP = std::chrono::milliseconds(64);

}  // namespace

SummaryRowsAhead::~SummaryRowsAhead() {
    if (thread_.joinable()) finish();
}

bool SummaryRowsAhead::start(const LineStorage& storage) {
    if (thread_.joinable()) return false;
    try {
        thread_ = std::thread([this, &storage] { render(storage); });
    } catch (const std::system_error&) {
        return false;  // no thread to be had: the rows are made at the end
    }
    return true;
}

void SummaryRowsAhead::render(const LineStorage& storage) {
    try {
        // Room for every row at once: the rows are held once, not twice
        // while a string grows.
        std::size_t room = 0;
        std::size_t rows = 0;
        for (const LineRecord& record : storage.records) {
            room += summary_row_room(record);
            ++rows;
            if (room >= MOST_ROOM) break;
        }
        TextChannel channel = memory_channel_in_blocks(0, RENDER_BLOCK);
        channel.pending.reserve(room + RENDER_BLOCK);
        row_ends_.reserve(rows + 1);
        std::size_t next = 1;
        auto sleep = CAUGHT_UP_SLEEP;
        while (true) {
            const std::size_t done = done_.load(std::memory_order_acquire);
            sleep = next <= done ? CAUGHT_UP_SLEEP : std::min(2 * sleep, LONGEST_SLEEP);
            std::size_t used = channel.pending.size() + channel.block_used;
            for (; next <= done && used < MOST_ROOM; ++next) {
                write_summary_row(channel, storage.record(next), storage.result(next));
                used = channel.pending.size() + channel.block_used;
                row_ends_.push_back(used);
            }
            if (used >= MOST_ROOM) break;
            std::unique_lock lock(mutex_);
            if (finishing_ && done_.load(std::memory_order_acquire) < next) break;
            changed_.wait_for(lock, sleep, [this] { return finishing_; });
        }
        flush_channel(channel);
        rows_ = std::move(channel.pending);
    } catch (...) {
        failure_ = std::current_exception();
    }
}

void SummaryRowsAhead::finish() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::size_t SummaryRowsAhead::write_rows(TextChannel& report, TextChannel& console,
                                         std::size_t count) {
    if (!thread_.joinable()) return 0;
    finish();
    if (failure_ || row_ends_.size() > count) return 0;
    std::size_t start = 0;
    for (const std::size_t end : row_ends_) {
        // The row's characters before its line end, which write_text adds.
        const std::string_view row(rows_.data() + start, end - start - LINE_END.size());
        write_text(report, row, Separator::end);
        write_text(console, row, Separator::end);
        start = end;
    }
    return row_ends_.size();
}

}  // namespace stormsewer
