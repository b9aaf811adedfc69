// Full blocks of the console and the report written on a thread of their
// own: the run goes on making the next block while the system takes the last
// one. One block at most is being written at a time, and before the run does
// anything that can be seen (hands on another block, flushes, makes a file,
// writes a message, waits) it settles it. A block whose write failed is then
// told as if its write had failed when it was handed on: what the run made
// since in the watched channels, and what its own mark holds (the answers
// kept), is taken back first, so that the run stops leaving what it would
// have left had it stopped right there.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>

namespace stormsewer {

struct TextChannel;

// What the run takes back besides the bytes of its channels: called when a
// block is handed on, it gives what puts the run's state back as it is then.
using BackgroundMark = std::function<std::function<void()>()>;

// From now on the full blocks of the watched channels (console or file
// destinations) are written in the background. The channels must stay where
// they are until stop_background_writes. False, with nothing changed, when no
// thread can be started.
bool start_background_writes(std::initializer_list<TextChannel*> watched, BackgroundMark mark);
// Waits for the block being written; when its write failed, takes back what
// followed it and throws WriteFailed for its channel (which is then closed).
void settle_background_writes();
// Waits for the block being written (a failure left untold) and ends the
// thread; blocks are written at once again.
void stop_background_writes();

// Whether the channel's full blocks go to the background.
bool writes_in_background(const TextChannel& channel);
// Settles, then gives the channel's full block to the background and the
// channel an empty block of the same size.
void hand_on_in_background(TextChannel& channel);

// Starts the background writes, where wanted, and stops them again when it
// goes.
class BackgroundWrites {
public:
    BackgroundWrites(bool wanted, std::initializer_list<TextChannel*> watched,
                     BackgroundMark mark) {
        started_ = wanted && start_background_writes(watched, std::move(mark));
    }
    ~BackgroundWrites() {
        if (started_) stop_background_writes();
    }
    BackgroundWrites(const BackgroundWrites&) = delete;
    BackgroundWrites& operator=(const BackgroundWrites&) = delete;

private:
    bool started_ = false;
};

}  // namespace stormsewer
