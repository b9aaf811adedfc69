// The field reader: every number and text the program reads, from the data
// files and from the answers, is one field taken from the current source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/input_channel.h"

namespace stormsewer {

// The longest fields: a number field ends after 67 characters (room for any
// decimal a user types, with its sign and exponent), a text field after
// 4096; what is left of a longer field is read as the next field.
inline constexpr std::size_t NUMBER_FIELD_LIMIT = 67;
inline constexpr std::size_t TEXT_FIELD_LIMIT = 4096;

// The single current place the next field is taken from.
struct InputSource {
    enum class Kind { empty, channel, answer_line };

    Kind kind = Kind::answer_line;
    InputChannel* channel = nullptr;
    std::string answer_line;
    std::size_t answer_position = 0;
};

enum class FieldType { number, text };

// One scanned field. `ended` is true when the scan met the end of the data
// before any character (after the blanks and tabs it skips first).
struct ScannedField {
    std::string characters;
    bool real = false;  // holds . E e D d before any &
    bool ended = false;
};

// Starts one read on a channel: it becomes the current source; a channel that
// is not open makes the source empty. Inline: each line of a file is a read.
inline void begin_read(InputSource& source, InputChannel& channel) {
    source.answer_line.clear();
    source.answer_position = 0;
    if (channel.is_open()) {
        source.kind = InputSource::Kind::channel;
        source.channel = &channel;
    } else {
        source.kind = InputSource::Kind::empty;
        source.channel = nullptr;
    }
}
// Makes a text the current source (an answer line).
void begin_answer(InputSource& source, std::string answer_line);

// Fields of the common shape read ahead from a channel are taken from its
// bytes at once; scan_field_in_full reads every field a character at a
// time. Both give the same field and leave the source the same.
void scan_field(InputSource& source, FieldType type, ScannedField& field);
void scan_field_in_full(InputSource& source, FieldType type, ScannedField& field);

// Conversions of a scanned number field.
float field_to_single(const ScannedField& field);
double field_to_double(const ScannedField& field);
std::int16_t field_to_int16(const ScannedField& field);
// The same of a field's characters and its `real` mark wherever they are
// kept: the reads convert a field of the common shape where the channel
// has read it ahead.
float field_text_to_single(std::string_view text, bool real);
double field_text_to_double(std::string_view text, bool real);
std::int16_t field_text_to_int16(std::string_view text, bool real);

// The value of a decimal field's text by the full conversion, and by the
// quick one the conversions take first where it decides (true), with the
// same value there: the digits as an integer and an exact power of ten.
float decimal_in_full_single(std::string_view text);
double decimal_in_full_double(std::string_view text);
bool quick_decimal_single(std::string_view text, float& value);
bool quick_decimal_double(std::string_view text, double& value);

// Each reads the next field into `value` and returns true when the field was
// there, false when the scan met the end of the data first (the value is then
// 0 or the empty text).
bool read_single(InputSource& source, float& value);
bool read_double(InputSource& source, double& value);
bool read_int16(InputSource& source, std::int16_t& value);
bool read_text(InputSource& source, std::string& value);
// Reads the next text field as read_text does, without keeping it.
bool skip_text(InputSource& source);

// Whether the next number field (an answer) can be scanned whole from what
// the channel holds already, by the rules of the scan: it ends at a comma, a
// line end or a byte 26 read ahead, or at a blank or its limit followed by
// the character that decides its delimiter (the one after a CR too). False
// when the scan would read on: a piped answer may then wait.
bool has_buffered_field(const InputChannel& channel);

// read_single from a channel, where the number field is of the common shape
// and its delimiter is a line end, both read ahead: the same value, and the
// channel left the same. A line end not yet taken was then read ahead, as
// has_buffered_field tells before the read. False, with nothing taken, for
// any other field. read_single_ending_line_by_scan does the same by the
// quick scan alone.
bool read_single_ending_line_by_scan(InputChannel& channel, float& value);
inline bool read_single_ending_line(InputChannel& channel, float& value) {
    if (channel.pushed_back_count == 0 && !channel.end_reached && channel.is_open()) {
        // The answer of most questions, digits and a line end (LF or CR LF):
        // the field the quick scan finds, and its value as the conversion of
        // a field of at most 18 digits gives it. Inline: the answers take it.
        constexpr std::size_t MOST_DIGITS = 18;
        const char* const bytes = channel.buffer.data();
        const std::size_t size = channel.buffer.size();
        const std::size_t start = channel.buffer_position;
        if (size - start >= 2 && bytes[start + 1] == '\n' && bytes[start] >= '0' &&
            bytes[start] <= '9') {
            // One digit and an LF, the most common of all.
            value = static_cast<float>(bytes[start] - '0');
            channel.position += 2;
            channel.buffer_position = start + 2;
            return true;
        }
        const std::size_t last = size - start > MOST_DIGITS ? start + MOST_DIGITS : size;
        std::size_t at = start;
        std::int64_t digits = 0;
        while (at < last && bytes[at] >= '0' && bytes[at] <= '9') {
            digits = digits * 10 + (bytes[at] - '0');
            ++at;
        }
        if (at != start && at < size) {
            std::size_t end = 0;
            if (bytes[at] == '\n') {
                end = at + 1;
            } else if (bytes[at] == '\r' && at + 1 < size && bytes[at + 1] == '\n') {
                end = at + 2;
            }
            if (end != 0) {
                value = static_cast<float>(digits);
                channel.position += end - start;
                channel.buffer_position = end;
                return true;
            }
        }
    }
    return read_single_ending_line_by_scan(channel, value);
}

// One read of a file line holding a value (read by `read`: read_single,
// read_double, read_int16 or read_text) and a description that is not kept.
// Returns what `read` returns for the value.
template <typename Value>
bool read_value_line(InputChannel& file, InputSource& source, Value& value,
                     bool (*read)(InputSource&, Value&)) {
    begin_read(source, file);
    const bool found = read(source, value);
    skip_text(source);
    return found;
}

}  // namespace stormsewer
