// The field scan: one scan for numbers and texts, fields separated by commas,
// line ends and (for numbers) blanks, taken from the current source; and the
// reads, which scan a field and convert it.
#include "text/field_reader.h"

#include <algorithm>
#include <utility>

namespace stormsewer {

namespace {

constexpr int END = -1;

int take_char(InputSource& source) {
    switch (source.kind) {
        case InputSource::Kind::empty: return END;
        case InputSource::Kind::channel: return source.channel ? next_char(*source.channel) : END;
        case InputSource::Kind::answer_line:
            if (source.answer_position >= source.answer_line.size()) return END;
            return static_cast<unsigned char>(source.answer_line[source.answer_position++]);
    }
    return END;
}

// Gives back the character just taken; the scan never gives back more than one.
void give_back(InputSource& source, int character) {
    if (character == END) return;
    if (source.kind == InputSource::Kind::channel && source.channel) {
        push_back(*source.channel, static_cast<char>(character));
    } else if (source.kind == InputSource::Kind::answer_line && source.answer_position > 0) {
        --source.answer_position;
    }
}

bool is_blank(int character) { return character == ' ' || character == '\t'; }

// After a CR the line end is complete with a directly following LF.
void finish_carriage_return(InputSource& source) {
    const int next = take_char(source);
    if (next != '\n') give_back(source, next);
}

// The delimiter after a field that ended at a blank, a tab, a closing quote
// or its limit: blanks and tabs are skipped, a comma or a line end belongs to
// this field, anything else begins the next one.
void skip_delimiter(InputSource& source) {
    int character = take_char(source);
    while (is_blank(character)) character = take_char(source);
    if (character == END || character == ',' || character == '\n') return;
    if (character == '\r') {
        finish_carriage_return(source);
        return;
    }
    give_back(source, character);
}

// A text's ordinary characters: all but a line end, a comma outside quotes,
// a double quote and a byte 26, each of which the scan decides on.
bool is_plain_text_character(unsigned char character, bool quoted) {
    return character != '\n' && character != '\r' && character != '"' &&
           character != END_OF_DATA_BYTE && (quoted || character != ',');
}

// Takes the run of a text's ordinary characters already read ahead from a
// channel into the field at once, up to the field's limit; the scan goes on
// with the character after them. Characters one at a time are the same,
// only slower.
void take_plain_run(InputSource& source, bool quoted, std::size_t limit, std::string& field) {
    if (source.kind != InputSource::Kind::channel || source.channel == nullptr) return;
    InputChannel& channel = *source.channel;
    if (channel.pushed_back_count != 0) return;
    const char* const start = channel.buffer.data() + channel.buffer_position;
    const std::size_t available = channel.buffer.size() - channel.buffer_position;
    const std::size_t most = std::min(available, limit - field.size());
    std::size_t count = 0;
    while (count < most &&
           is_plain_text_character(static_cast<unsigned char>(start[count]), quoted)) {
        ++count;
    }
    field.append(start, count);
    channel.buffer_position += count;
    channel.position += count;
}

bool marks_real(char character) {
    return character == '.' || character == 'E' || character == 'e' || character == 'D' ||
           character == 'd';
}

}  // namespace

void begin_read(InputSource& source, InputChannel& channel) {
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

void begin_answer(InputSource& source, std::string answer_line) {
    source.kind = InputSource::Kind::answer_line;
    source.channel = nullptr;
    source.answer_line = std::move(answer_line);
    source.answer_position = 0;
}

void scan_field(InputSource& source, FieldType type, ScannedField& field) {
    field.characters.clear();
    field.real = false;
    field.ended = false;
    const bool number = type == FieldType::number;
    const std::size_t limit = number ? NUMBER_FIELD_LIMIT : TEXT_FIELD_LIMIT;

    int character = take_char(source);
    while (is_blank(character)) character = take_char(source);
    if (character == END) {
        field.ended = true;
        return;
    }
    bool quoted = false;
    if (character == '"') {
        quoted = true;
        character = take_char(source);
    }
    bool after_ampersand = false;
    while (true) {
        if (character == END || character == '\n') return;
        if (character == '\r') {
            finish_carriage_return(source);
            return;
        }
        if (quoted && character == '"') {
            if (!number) {
                skip_delimiter(source);
                return;
            }
            // A number goes on after its closing quote as part of the same field.
            quoted = false;
            character = take_char(source);
            continue;
        }
        if (!quoted && character == ',') return;
        if (number && !quoted && is_blank(character)) {
            skip_delimiter(source);
            return;
        }

        char taken = static_cast<char>(character);
        if (number && !after_ampersand) {
            if (taken == '&') {
                after_ampersand = true;
            } else if (marks_real(taken)) {
                field.real = true;
                if (taken == 'D') taken = 'E';
                if (taken == 'd') taken = 'e';
            }
        }
        field.characters.push_back(taken);
        if (!number) take_plain_run(source, quoted, limit, field.characters);
        if (field.characters.size() == limit) {
            skip_delimiter(source);
            return;
        }
        character = take_char(source);
    }
}

bool read_single(InputSource& source, float& value) {
    ScannedField field;
    scan_field(source, FieldType::number, field);
    value = field_to_single(field);
    return !field.ended;
}

bool read_double(InputSource& source, double& value) {
    ScannedField field;
    scan_field(source, FieldType::number, field);
    value = field_to_double(field);
    return !field.ended;
}

bool read_int16(InputSource& source, std::int16_t& value) {
    ScannedField field;
    scan_field(source, FieldType::number, field);
    value = field_to_int16(field);
    return !field.ended;
}

bool read_text(InputSource& source, std::string& value) {
    ScannedField field;
    scan_field(source, FieldType::text, field);
    value = std::move(field.characters);
    return !field.ended;
}

}  // namespace stormsewer
