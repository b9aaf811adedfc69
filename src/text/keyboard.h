// Keyboard questions and pauses. At a terminal the prompt is shown and one
// typed line is the answer; with answers piped in, nothing is shown and each
// question takes the next field of standard input.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/field_reader.h"
#include "text/input_channel.h"
#include "text/output_channels.h"
#include "text/text_channel.h"

namespace stormsewer {

struct Keyboard {
    bool interactive = false;
    // Answers piped in: standard input as a text stream.
    InputChannel piped;
    // At a terminal: one typed line, nullopt once the input has ended.
    std::function<std::optional<std::string>()> read_line;
    // Called whenever a question is about to wait for its answer, after the
    // channels are flushed: what else the run keeps goes to disk too.
    std::function<void()> before_wait;
};

// Everything the text layer writes through and reads from during a run: the
// two output channels, and what the questions read.
struct Channels : OutputChannels {
    InputSource input;
    Keyboard keyboard;
};

// The keyboard of this process: interactive exactly when standard input is a
// terminal.
Keyboard console_keyboard();
// For tests: answers as if piped in, or as lines typed at a terminal.
Keyboard piped_keyboard(std::string answers);
Keyboard typed_keyboard(std::vector<std::string> lines);

// Thrown when a question (not a pause) finds the input ended: the design
// cannot be completed, and the run stops keeping the report written so far.
struct InputEnded {};

// The flush policy: true when the next answer may make the program wait (at
// a terminal always; piped, when its whole field is not read ahead). Report
// and console are flushed exactly then, so a waiting run has everything
// before its question on disk and on the screen.
bool answer_may_wait(const Keyboard& keyboard);

// The keyboard question: report and console are flushed when it may wait,
// the prompt (and "? " in the question form) shown at a terminal, the answer
// made the current source. Returns false when the input has ended.
bool ask(Channels& channels, std::string_view prompt, bool with_question_mark);

// ask and read_single in one for a piped answer whose whole line is read
// ahead (no flush is due, since the answer cannot wait) and whose number
// field ends that line: the value in `value`, the source and the channel
// left as by ask and read_single. False, with nothing done, otherwise: the
// caller asks and reads.
inline bool take_read_ahead_answer(Channels& channels, float& value) {
    Keyboard& keyboard = channels.keyboard;
    if (keyboard.interactive || !read_single_ending_line(keyboard.piped, value)) return false;
    // The source is mostly the piped channel already, as the last answer
    // left it: begin_read would leave it so.
    const InputSource& source = channels.input;
    if (source.kind != InputSource::Kind::channel || source.channel != &keyboard.piped ||
        source.answer_position != 0 || !source.answer_line.empty()) {
        begin_read(channels.input, keyboard.piped);
    }
    return true;
}

// Whether the answer line holds more than blanks and tabs after the field
// just read from it: a second word («1 5»), or the digits that a decimal
// comma split off («1,5»). False for a source other than an answer line.
bool answer_line_holds_more(const InputSource& source);

// ask, then read_single; throws InputEnded when the input has ended.
float ask_single(Channels& channels, std::string_view prompt, bool with_question_mark);

// The empty question in the question form, its answer discarded; an ended
// pause returns as an empty answer.
void pause(Channels& channels);

}  // namespace stormsewer
