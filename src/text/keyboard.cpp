// Keyboard questions. At a terminal the prompt is shown, one typed line is
// the answer and a line end follows it; with answers piped in nothing is
// shown and standard input itself is read field by field.
#include "text/keyboard.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "text/console.h"

namespace stormsewer {

namespace {

constexpr std::string_view QUESTION_MARK = "? ";

}  // namespace

Keyboard console_keyboard() {
    Keyboard keyboard;
    keyboard.interactive = console::stdin_is_terminal();
    keyboard.read_line = [] { return console::read_typed_line(); };
    keyboard.piped = standard_input_channel();
    return keyboard;
}

Keyboard piped_keyboard(std::string answers) {
    Keyboard keyboard;
    keyboard.interactive = false;
    keyboard.piped = memory_input(std::move(answers));
    return keyboard;
}

Keyboard typed_keyboard(std::vector<std::string> lines) {
    struct Typed {
        std::vector<std::string> lines;
        std::size_t next = 0;
    };
    auto typed = std::make_shared<Typed>(Typed{std::move(lines), 0});
    Keyboard keyboard;
    keyboard.interactive = true;
    keyboard.read_line = [typed]() -> std::optional<std::string> {
        if (typed->next >= typed->lines.size()) return std::nullopt;
        return typed->lines[typed->next++];
    };
    return keyboard;
}

bool answer_may_wait(const Keyboard& keyboard) {
    return keyboard.interactive || !has_buffered_field(keyboard.piped);
}

bool ask(Channels& channels, std::string_view prompt, bool with_question_mark) {
    // Whatever the run has written is on disk, and shown, while it waits for
    // an answer: the console goes out with the prompt at a terminal.
    Keyboard& keyboard = channels.keyboard;
    // Answers piped in that are there already are no wait: a script's whole
    // file of answers is read on without a flush at every block of it.
    if (!keyboard.interactive) read_input_at_hand(keyboard.piped);
    const bool may_wait = answer_may_wait(keyboard);
    if (may_wait) {
        flush_channel(channels.report);
        if (keyboard.before_wait) keyboard.before_wait();
    }

    if (!keyboard.interactive) {
        if (may_wait) flush_channel(channels.console);
        // Whether the input has ended shows only when the answer's field is
        // scanned: ask_single decides.
        begin_read(channels.input, keyboard.piped);
        return true;
    }

    write_text(channels.console, prompt, Separator::stay);
    if (with_question_mark) write_text(channels.console, QUESTION_MARK, Separator::stay);
    flush_channel(channels.console);

    std::optional<std::string> line;
    if (keyboard.read_line) line = keyboard.read_line();
    const bool answered = line.has_value();
    begin_answer(channels.input, answered ? std::move(*line) : std::string());
    // Also after an ended question, so the terminal is left on a fresh line.
    write_chars(channels.console, LINE_END);
    return answered;
}

bool answer_line_holds_more(const InputSource& source) {
    if (source.kind != InputSource::Kind::answer_line) return false;
    const std::string_view rest =
        std::string_view(source.answer_line)
            .substr(std::min(source.answer_position, source.answer_line.size()));
    return rest.find_first_not_of(" \t") != std::string_view::npos;
}

float ask_single(Channels& channels, std::string_view prompt, bool with_question_mark) {
    if (float value = 0; take_read_ahead_answer(channels, value)) return value;
    const bool answered = ask(channels, prompt, with_question_mark);
    float value = 0;
    const bool field_found = read_single(channels.input, value);
    // At a terminal an empty line is an answer (0); piped, a scan that meets
    // the end before any character means there are no answers left.
    if (!answered || (!channels.keyboard.interactive && !field_found)) throw InputEnded{};
    return value;
}

void pause(Channels& channels) {
    ask(channels, "", true);
    float discarded = 0;
    read_single(channels.input, discarded);
}

}  // namespace stormsewer
