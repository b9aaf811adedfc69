// The field scan: one scan for numbers and texts, fields separated by commas,
// line ends and (for numbers) blanks, taken from the current source; and the
// reads, which scan a field and convert it.
#include "text/field_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr bool is_blank(int character) { return character == ' ' || character == '\t'; }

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
constexpr bool is_plain_text_character(unsigned char character, bool quoted) {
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

// The classes of a byte in the quick scan. A number's ordinary characters
// hold no blank, tab, comma, line end, quote, byte 26, & or D (which the
// full scan changes into E); a text's are those of is_plain_text_character
// outside quotes.
enum : unsigned char {
    QUICK_NUMBER = 1,
    QUICK_TEXT = 2,
    QUICK_REAL_MARK = 4,
};

constexpr std::array<unsigned char, 256> QUICK_CLASSES = [] {
    std::array<unsigned char, 256> classes{};
    for (int byte = 0; byte < 256; ++byte) {
        const auto character = static_cast<unsigned char>(byte);
        unsigned char bits = 0;
        if (is_plain_text_character(character, false)) bits |= QUICK_TEXT;
        if ((bits & QUICK_TEXT) != 0 && !is_blank(character) && character != '&' &&
            character != 'D' && character != 'd') {
            bits |= QUICK_NUMBER;
        }
        if (character == '.' || character == 'E' || character == 'e') bits |= QUICK_REAL_MARK;
        classes[static_cast<std::size_t>(byte)] = bits;
    }
    return classes;
}();

unsigned char quick_class(char character) {
    return QUICK_CLASSES[static_cast<unsigned char>(character)];
}

// The first byte from `at` on, before `last`, that is none of a text's
// ordinary characters outside quotes (is_plain_text_character), or `last`:
// sixteen bytes at a time where the processor compares them at once, the
// rest one by one with the same classes.
[[gnu::always_inline]] inline std::size_t plain_text_end(const char* bytes, std::size_t at,
                                                         std::size_t last) {
#if defined(__SSE2__)
    constexpr std::size_t CHUNK = sizeof(__m128i);
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i carriage_return = _mm_set1_epi8('\r');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i end_of_data = _mm_set1_epi8(static_cast<char>(END_OF_DATA_BYTE));
    const __m128i comma = _mm_set1_epi8(',');
    while (last - at >= CHUNK) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i line_end =
            _mm_or_si128(_mm_cmpeq_epi8(chunk, line_feed), _mm_cmpeq_epi8(chunk, carriage_return));
        const __m128i others = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, end_of_data)),
            _mm_cmpeq_epi8(chunk, comma));
        const auto stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(line_end, others)));
        if (stops != 0) return at + static_cast<std::size_t>(std::countr_zero(stops));
        at += CHUNK;
    }
#endif
    while (at < last && (quick_class(bytes[at]) & QUICK_TEXT) != 0) ++at;
    return at;
}

// The end of a line end at `at` (LF or CR LF), or 0 when there is none
// there or its LF is not read ahead yet.
std::size_t after_line_end(std::string_view bytes, std::size_t at) {
    if (bytes[at] == '\n') return at + 1;
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') return at + 2;
    return 0;
}

// The field's bytes as the quick scan found them in a channel's buffer.
struct QuickField {
    std::size_t start = 0;   // where the scan began in the buffer
    std::size_t first = 0;   // the field's first character
    std::size_t length = 0;  // its characters
    std::size_t end = 0;     // where the next scan begins
    bool real = false;
    bool gives_back = false;  // the character before `end` is given back
};

// The common shape of a field, found in the bytes read ahead without taking
// a character: blanks, plain characters, then a comma, an LF or a CR LF (or,
// for a number, blanks and one of those or the first character of the next
// field). False, with the channel untouched, for anything else: a quote, a
// byte 26, a lone CR, the field limit, the end of the bytes read ahead, a
// character waiting that does not stand just before them. The full scan
// then reads the field. Made inline wherever it is used, so that its loops
// know the field's type.
[[gnu::always_inline]] inline bool find_quick_field(const InputChannel& channel, bool number,
                                                    QuickField& quick) {
    if (channel.end_reached) return false;
    const std::string_view bytes = channel.buffer;
    std::size_t at = channel.buffer_position;
    if (channel.pushed_back_count != 0) {
        // The character the scan gave back is the byte just before the
        // unread ones: reading it there again is the same.
        const auto waiting = static_cast<unsigned char>(channel.pushed_back[0]);
        if (channel.pushed_back_count != 1 || at == 0 ||
            static_cast<unsigned char>(bytes[at - 1]) != waiting || waiting == '\r' ||
            waiting == END_OF_DATA_BYTE) {
            return false;
        }
        --at;
    }
    quick.start = at;
    const std::size_t size = bytes.size();
    while (at < size && is_blank(static_cast<unsigned char>(bytes[at]))) ++at;
    quick.first = at;
    const std::size_t limit = number ? NUMBER_FIELD_LIMIT : TEXT_FIELD_LIMIT;
    const std::size_t last = std::min(size, at + limit);
    if (number) {
        unsigned char seen = 0;
        while (at < last && (quick_class(bytes[at]) & QUICK_NUMBER) != 0) {
            seen |= quick_class(bytes[at]);
            ++at;
        }
        quick.real = (seen & QUICK_REAL_MARK) != 0;
    } else {
        at = plain_text_end(bytes.data(), at, last);
    }
    if (at == last) return false;  // the limit, or the end of the bytes read ahead
    quick.length = at - quick.first;
    if (bytes[at] == ',') {
        quick.end = at + 1;
        return true;
    }
    quick.end = after_line_end(bytes, at);
    if (quick.end != 0) return true;
    if (!number || !is_blank(static_cast<unsigned char>(bytes[at]))) return false;
    // A number ended at a blank: the delimiter after it.
    while (at < size && is_blank(static_cast<unsigned char>(bytes[at]))) ++at;
    if (at == size) return false;
    const auto next = static_cast<unsigned char>(bytes[at]);
    if (next == ',') {
        quick.end = at + 1;
        return true;
    }
    if (next == '\n' || next == '\r') {
        quick.end = after_line_end(bytes, at);
        return quick.end != 0;
    }
    if (next == END_OF_DATA_BYTE) return false;
    quick.end = at + 1;
    quick.gives_back = true;
    return true;
}

// The most common number of a file: a few digits with at most one point,
// at the very place the read begins, then a comma, an LF or a CR LF read
// ahead. Its digits as an integer and the places after the point; `end`
// where the next scan begins. The field and the place after it are those
// find_quick_field finds.
struct PlainNumber {
    std::uint32_t digits = 0;
    int places = 0;
    bool point = false;
    std::size_t end = 0;
};

// Seven digits at most: their value lies below 2^24, exact in a single.
constexpr int MOST_PLAIN_DIGITS = 7;

[[gnu::always_inline]] inline bool find_plain_number(const InputChannel& channel,
                                                     PlainNumber& plain) {
    if (channel.pushed_back_count != 0 || channel.end_reached) return false;
    const std::string_view bytes = channel.buffer;
    std::size_t at = channel.buffer_position;
    int digits = 0;
    for (; at < bytes.size(); ++at) {
        const char character = bytes[at];
        if (character >= '0' && character <= '9') {
            if (++digits > MOST_PLAIN_DIGITS) return false;
            plain.digits = plain.digits * 10 + static_cast<std::uint32_t>(character - '0');
            if (plain.point) ++plain.places;
        } else if (character == '.' && !plain.point) {
            plain.point = true;
        } else {
            break;
        }
    }
    if (digits == 0 || at == bytes.size()) return false;
    if (bytes[at] == ',') {
        plain.end = at + 1;
        return true;
    }
    plain.end = after_line_end(bytes, at);
    return plain.end != 0;
}

// The channel as the full scan leaves it after a plain number.
void take_plain_number(InputChannel& channel, const PlainNumber& plain) {
    channel.position += plain.end - channel.buffer_position;
    channel.buffer_position = plain.end;
}

// The channel as the full scan leaves it after the field.
void take_quick_field(InputChannel& channel, const QuickField& quick) {
    channel.position = channel.position - static_cast<std::uint64_t>(channel.pushed_back_count) +
                       (quick.end - quick.start);
    channel.buffer_position = quick.end;
    channel.pushed_back_count = 0;
    if (quick.gives_back) push_back(channel, channel.buffer[quick.end - 1]);
}

// The quick scan of a field straight from the bytes read ahead; false when
// the full scan is needed.
[[gnu::always_inline]] inline bool scan_quick_field(InputSource& source, bool number,
                                                    ScannedField& field) {
    if (source.kind != InputSource::Kind::channel || source.channel == nullptr) return false;
    InputChannel& channel = *source.channel;
    QuickField quick;
    if (!find_quick_field(channel, number, quick)) return false;
    // Cleared and appended to: the field's storage is never the buffer.
    field.characters.clear();
    field.characters.append(channel.buffer.data() + quick.first, quick.length);
    field.real = quick.real;
    field.ended = false;
    take_quick_field(channel, quick);
    return true;
}

}  // namespace

void begin_answer(InputSource& source, std::string answer_line) {
    source.kind = InputSource::Kind::answer_line;
    source.channel = nullptr;
    source.answer_line = std::move(answer_line);
    source.answer_position = 0;
}

void scan_field(InputSource& source, FieldType type, ScannedField& field) {
    // The quick scan made once for each type, each with its own loop.
    const bool scanned = type == FieldType::number ? scan_quick_field(source, true, field)
                                                   : scan_quick_field(source, false, field);
    if (!scanned) scan_field_in_full(source, type, field);
}

void scan_field_in_full(InputSource& source, FieldType type, ScannedField& field) {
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

namespace {

// A number field of the common shape converted where the channel has read
// it ahead, as the quick scan would have kept it, and the channel left as
// after the scan; false, with nothing taken, when the full scan is needed.
template <typename Value, Value (*convert)(std::string_view, bool)>
[[gnu::always_inline]] inline bool read_quick_number(InputSource& source, Value& value) {
    if (source.kind != InputSource::Kind::channel || source.channel == nullptr) return false;
    InputChannel& channel = *source.channel;
    QuickField quick;
    if (!find_quick_field(channel, true, quick)) return false;
    value = convert(std::string_view(channel.buffer).substr(quick.first, quick.length), quick.real);
    take_quick_field(channel, quick);
    return true;
}

// The full scan of a number, and of a text not kept, out of line: the
// quick reads keep no field of their own.
template <typename Value, Value (*convert)(std::string_view, bool)>
[[gnu::noinline]] bool read_number_in_full(InputSource& source, Value& value) {
    ScannedField field;
    scan_field_in_full(source, FieldType::number, field);
    value = convert(field.characters, field.real);
    return !field.ended;
}

[[gnu::noinline]] bool skip_text_in_full(InputSource& source) {
    ScannedField field;
    scan_field_in_full(source, FieldType::text, field);
    return !field.ended;
}

template <typename Value, Value (*convert)(std::string_view, bool)>
bool read_number(InputSource& source, Value& value) {
    if (read_quick_number<Value, convert>(source, value)) return true;
    return read_number_in_full<Value, convert>(source, value);
}

}  // namespace

bool read_single(InputSource& source, float& value) {
    PlainNumber plain;
    if (source.kind == InputSource::Kind::channel && source.channel != nullptr &&
        find_plain_number(*source.channel, plain)) {
        // As the conversions give it: the digits (an integer field's value,
        // or a decimal's without a power of ten), or the digits over the
        // exact power of ten of the places, one correctly rounded division.
        constexpr float POWERS[MOST_PLAIN_DIGITS + 1] = {1,     10,     100,     1000,
                                                         10000, 100000, 1000000, 10000000};
        const auto digits = static_cast<float>(plain.digits);
        value = plain.places == 0 ? digits : digits / POWERS[plain.places];
        take_plain_number(*source.channel, plain);
        return true;
    }
    return read_number<float, field_text_to_single>(source, value);
}

bool has_buffered_field(const InputChannel& channel) {
    // The characters the next scan takes, in order: those given back first,
    // then the bytes read ahead.
    const auto pushed = static_cast<std::size_t>(channel.pushed_back_count);
    const std::size_t start = std::min(channel.buffer_position, channel.buffer.size());
    const std::size_t count = pushed + channel.buffer.size() - start;
    const auto at = [&](std::size_t i) {
        return static_cast<unsigned char>(i < pushed ? channel.pushed_back[pushed - 1 - i]
                                                     : channel.buffer[start + i - pushed]);
    };
    // After a field ended at a blank or at its limit, the first character
    // that is not a blank decides the delimiter; after a CR, the next one.
    const auto delimiter_at_hand = [&](std::size_t i) {
        while (i < count && is_blank(at(i))) ++i;
        return i < count && (at(i) != '\r' || i + 1 < count);
    };
    std::size_t i = 0;
    while (i < count && is_blank(at(i))) ++i;
    bool quoted = i < count && at(i) == '"';
    if (quoted) ++i;
    std::size_t taken = 0;
    for (; i < count; ++i) {
        const unsigned char character = at(i);
        if (character == '\n' || character == END_OF_DATA_BYTE) return true;
        if (character == '\r') return i + 1 < count;
        if (quoted && character == '"') {
            quoted = false;
            continue;
        }
        if (!quoted && character == ',') return true;
        if (!quoted && is_blank(character)) return delimiter_at_hand(i + 1);
        if (++taken == NUMBER_FIELD_LIMIT) return delimiter_at_hand(i + 1);
    }
    return false;
}

bool read_single_ending_line_by_scan(InputChannel& channel, float& value) {
    if (!channel.is_open()) return false;
    QuickField quick;
    if (!find_quick_field(channel, true, quick)) return false;
    // The field's own delimiter is the line end, among the bytes not yet
    // taken: a comma, a character given back or a line end read before
    // (given back) tells nothing of the bytes after it.
    if (channel.buffer[quick.end - 1] != '\n' || quick.end <= channel.buffer_position) return false;
    value = field_text_to_single(std::string_view(channel.buffer).substr(quick.first, quick.length),
                                 quick.real);
    take_quick_field(channel, quick);
    return true;
}

bool read_double(InputSource& source, double& value) {
    return read_number<double, field_text_to_double>(source, value);
}

bool read_int16(InputSource& source, std::int16_t& value) {
    PlainNumber plain;
    if (source.kind == InputSource::Kind::channel && source.channel != nullptr &&
        find_plain_number(*source.channel, plain) && !plain.point) {
        // An integer field: its digits kept modulo 65536.
        value = static_cast<std::int16_t>(static_cast<std::uint16_t>(plain.digits & 0xFFFFu));
        take_plain_number(*source.channel, plain);
        return true;
    }
    return read_number<std::int16_t, field_text_to_int16>(source, value);
}

bool skip_text(InputSource& source) {
    if (source.kind == InputSource::Kind::channel && source.channel != nullptr) {
        QuickField quick;
        if (find_quick_field(*source.channel, false, quick)) {
            take_quick_field(*source.channel, quick);
            return true;
        }
    }
    return skip_text_in_full(source);
}

namespace {

[[gnu::noinline]] bool read_text_in_full(InputSource& source, std::string& value) {
    ScannedField field;
    scan_field_in_full(source, FieldType::text, field);
    value = std::move(field.characters);
    return !field.ended;
}

}  // namespace

bool read_text(InputSource& source, std::string& value) {
    // The field scan_field would keep, put straight into the value.
    if (source.kind == InputSource::Kind::channel && source.channel != nullptr) {
        QuickField quick;
        if (find_quick_field(*source.channel, false, quick)) {
            value.assign(source.channel->buffer, quick.first, quick.length);
            take_quick_field(*source.channel, quick);
            return true;
        }
    }
    return read_text_in_full(source, value);
}

}  // namespace stormsewer
