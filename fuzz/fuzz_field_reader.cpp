// Fuzz target: the field reader and its conversions, over any bytes.
//
// Input layout: the first byte gives the number of step bytes that follow
// (1 to 16); each step byte chooses one read (its low three bits: text,
// single, double, 16-bit, a raw number field, a raw text field, the
// end-of-file test, or a pause/question). The rest of the input is the data:
// read as a file through the chosen reads, then as answers piped in, then as
// lines typed at a terminal.
//
// Beyond "no crash, no sanitizer finding", every run checks what keeps the
// program finite and its fields bounded: a read that finds a field consumes
// at least one character, so a source of n bytes yields at most n fields; once
// a read meets the end every later read does too and the end-of-file test
// agrees; fields never pass their limits; a piped question writes nothing on
// the console, a typed one leaves the console at column 0; and a question
// finds the input ended within one more question than there are answers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/field_reader.h"
#include "text/input_channel.h"
#include "text/keyboard.h"
#include "text/text_channel.h"

namespace {

using namespace stormsewer;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_field_reader: %s\n", what);
        std::abort();
    }
}

enum Step : std::uint8_t {
    READ_TEXT,
    READ_SINGLE,
    READ_DOUBLE,
    READ_INT16,
    SCAN_NUMBER,
    SCAN_TEXT,
    END_TEST,
    QUESTION,
};

// One step on the file; returns whether the read found a field (the end
// test counts as not reading).
bool file_step(Step step, InputSource& source, const InputChannel& channel) {
    switch (step) {
        case READ_TEXT: {
            std::string text;
            const bool found = read_text(source, text);
            check(text.size() <= TEXT_FIELD_LIMIT, "a text longer than its limit");
            check(found || text.empty(), "an ended text read gave characters");
            return found;
        }
        case READ_SINGLE: {
            float value = 1;
            const bool found = read_single(source, value);
            check(found || value == 0, "an ended single read gave a value");
            return found;
        }
        case READ_DOUBLE: {
            double value = 1;
            const bool found = read_double(source, value);
            check(found || value == 0, "an ended double read gave a value");
            return found;
        }
        case READ_INT16: {
            std::int16_t value = 1;
            const bool found = read_int16(source, value);
            check(found || value == 0, "an ended 16-bit read gave a value");
            return found;
        }
        case SCAN_NUMBER:
        case SCAN_TEXT: {
            ScannedField field;
            const bool number = step == SCAN_NUMBER;
            scan_field(source, number ? FieldType::number : FieldType::text, field);
            check(field.characters.size() <= (number ? NUMBER_FIELD_LIMIT : TEXT_FIELD_LIMIT),
                  "a field longer than its limit");
            check(!field.ended || field.characters.empty(), "an ended field holds characters");
            // Every conversion is total, whatever the characters.
            (void)field_to_single(field);
            (void)field_to_double(field);
            (void)field_to_int16(field);
            return !field.ended;
        }
        case END_TEST:
        case QUESTION: (void)at_end_of_file(channel); return false;
    }
    return false;
}

void fuzz_file(const std::vector<Step>& steps, const std::string& data) {
    InputChannel channel = memory_input(data);
    InputSource source;
    begin_read(source, channel);
    bool any_read = false;
    for (Step step : steps) any_read = any_read || (step != END_TEST && step != QUESTION);
    if (!any_read) {
        (void)at_end_of_file(channel);
        return;
    }
    std::size_t found_fields = 0;
    bool ended = false;
    // At most one field per byte, then the ended reads: the loop must be done
    // long before this many steps.
    const std::size_t step_limit = (data.size() + 2) * steps.size() * 2;
    for (std::size_t i = 0; i < step_limit; ++i) {
        const Step step = steps[i % steps.size()];
        const bool reads = step != END_TEST && step != QUESTION;
        const bool found = file_step(step, source, channel);
        if (!reads) continue;
        if (found) {
            check(!ended, "a read found a field after a read had met the end");
            check(++found_fields <= data.size(), "more fields than bytes");
        } else {
            check(at_end_of_file(channel), "a read met the end but the end test says no");
            if (ended) return;  // a second ended read: nothing more to see
            ended = true;
        }
    }
    check(false, "the reads never reached the end of the data");
}

// Questions and pauses over an answer keyboard; returns the number of
// questions answered before one found the input ended (or the limit).
std::size_t ask_until_ended(Channels& channels, const std::vector<Step>& steps,
                            std::size_t question_limit) {
    std::size_t answered = 0;
    const std::size_t step_limit = (question_limit + 2) * steps.size();
    for (std::size_t i = 0; i < step_limit; ++i) {
        const Step step = steps[i % steps.size()];
        try {
            if (step == QUESTION || step == READ_SINGLE) {
                (void)ask_single(channels, "Choose D[m]=", step == QUESTION);
                check(++answered <= question_limit, "a question that never finds the end");
            } else if (step == END_TEST || step == READ_INT16) {
                pause(channels);
            } else {
                // Further fields of the current answer, as a caller might read.
                file_step(step, channels.input, channels.keyboard.piped);
            }
        } catch (const InputEnded&) {
            return answered;
        }
        if (channels.keyboard.interactive) {
            check(channels.console.column == 0, "a typed question left the console off column 0");
        } else {
            check(channels.console.pending.empty(), "a piped question wrote on the console");
        }
    }
    return answered;
}

void fuzz_piped(const std::vector<Step>& steps, const std::string& data) {
    Channels channels;
    channels.console = memory_channel(80);
    channels.keyboard = piped_keyboard(data);
    ask_until_ended(channels, steps, data.size() + 1);
}

void fuzz_typed(const std::vector<Step>& steps, const std::string& data) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        lines.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    Channels channels;
    channels.console = memory_channel(80);
    channels.keyboard = typed_keyboard(lines);
    ask_until_ended(channels, steps, lines.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t step_count = std::size_t{data[0]} % 16 + 1;
    if (size < 1 + step_count) return 0;
    std::vector<Step> steps;
    for (std::size_t i = 0; i < step_count; ++i)
        steps.push_back(static_cast<Step>(data[1 + i] & 7));
    const std::string bytes(reinterpret_cast<const char*>(data) + 1 + step_count,
                            size - 1 - step_count);

    fuzz_file(steps, bytes);
    fuzz_piped(steps, bytes);
    fuzz_typed(steps, bytes);
    return 0;
}
