#include "text/background_writes.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "text/text_channel.h"

namespace stormsewer {

namespace {

constexpr std::size_t MOST_WATCHED = 2;  // the console and the report

// Where a watched channel stood when the block being written was handed on.
struct ChannelMark {
    bool open = false;
    std::size_t block_used = 0;
    int column = 0;
};

struct Writer {
    bool active = false;  // read and changed by the run's thread only
    std::array<TextChannel*, MOST_WATCHED> watched{};
    BackgroundMark mark;

    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    // Under the mutex: a block handed on and not yet written, the end of the
    // thread asked for, the outcome of the last write.
    bool in_flight = false;
    bool stopping = false;
    bool failed = false;
    std::string reason;

    // The block being written and where it goes; the run's thread touches
    // them only while no block is in flight.
    decltype(TextChannel::block) block;
    std::size_t size = 0;
    TextChannel* channel = nullptr;
    TextChannel::Destination destination = TextChannel::Destination::none;
    std::FILE* file = nullptr;

    // What the run takes back when that block's write failed.
    std::array<ChannelMark, MOST_WATCHED> marks{};
    std::function<void()> take_back;
};

Writer& writer() {
    static Writer the_writer;
    return the_writer;
}

void write_blocks(Writer& w) {
    std::unique_lock lock(w.mutex);
    while (true) {
        w.changed.wait(lock, [&] { return w.in_flight || w.stopping; });
        if (!w.in_flight) return;  // stopping, nothing left to write
        lock.unlock();
        std::string reason;
        const bool written = write_to_destination(w.destination, w.file,
                                                  std::string_view(w.block.data(), w.size), reason);
        lock.lock();
        w.in_flight = false;
        w.failed = !written;
        w.reason = std::move(reason);
        w.changed.notify_all();
    }
}

// Waits until no block is in flight; true when the last write failed (the
// failure is then the caller's to tell).
bool wait_for_block(Writer& w) {
    std::unique_lock lock(w.mutex);
    w.changed.wait(lock, [&] { return !w.in_flight; });
    return std::exchange(w.failed, false);
}

}  // namespace

bool start_background_writes(std::initializer_list<TextChannel*> watched, BackgroundMark mark) {
    Writer& w = writer();
    if (w.active || watched.size() > MOST_WATCHED) return false;
    w.watched = {};
    std::size_t slot = 0;
    for (TextChannel* channel : watched) w.watched[slot++] = channel;
    w.mark = std::move(mark);
    w.in_flight = false;
    w.stopping = false;
    w.failed = false;
    try {
        w.thread = std::thread(write_blocks, std::ref(w));
    } catch (const std::system_error&) {
        return false;  // no thread to be had: blocks are written at once
    }
    w.active = true;
    return true;
}

void settle_background_writes() {
    Writer& w = writer();
    if (!w.active || !wait_for_block(w)) return;
    for (std::size_t slot = 0; slot < MOST_WATCHED; ++slot) {
        TextChannel* channel = w.watched[slot];
        const ChannelMark& mark = w.marks[slot];
        if (channel == nullptr || !mark.open || !channel->is_open()) continue;
        channel->block_used = mark.block_used;
        channel->column = mark.column;
    }
    if (w.take_back) std::exchange(w.take_back, nullptr)();
    fail_channel(*w.channel, std::exchange(w.reason, std::string()));
}

void stop_background_writes() {
    Writer& w = writer();
    if (!w.active) return;
    {
        std::lock_guard lock(w.mutex);
        w.stopping = true;
    }
    w.changed.notify_all();
    w.thread.join();
    w.active = false;
    w.failed = false;
    w.watched = {};
    w.mark = nullptr;
    w.take_back = nullptr;
    w.block = decltype(TextChannel::block)();
}

bool writes_in_background(const TextChannel& channel) {
    const Writer& w = writer();
    if (!w.active) return false;
    if (channel.destination != TextChannel::Destination::console &&
        channel.destination != TextChannel::Destination::file) {
        return false;
    }
    for (const TextChannel* watched : w.watched) {
        if (watched == &channel) return true;
    }
    return false;
}

void hand_on_in_background(TextChannel& channel) {
    settle_background_writes();
    Writer& w = writer();
    w.block.resize(channel.block.size());
    std::swap(w.block, channel.block);
    w.size = channel.block_used;
    channel.block_used = 0;
    w.channel = &channel;
    w.destination = channel.destination;
    w.file = channel.file;
    for (std::size_t slot = 0; slot < MOST_WATCHED; ++slot) {
        const TextChannel* watched = w.watched[slot];
        w.marks[slot] = watched == nullptr
                            ? ChannelMark{}
                            : ChannelMark{watched->is_open(), watched->block_used, watched->column};
    }
    w.take_back = w.mark ? w.mark() : nullptr;
    {
        std::lock_guard lock(w.mutex);
        w.in_flight = true;
    }
    w.changed.notify_all();
}

}  // namespace stormsewer
