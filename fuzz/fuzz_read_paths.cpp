// Fuzz target: the quick paths of reading against the exact ones they stand
// for. It fails on the first difference.
//
// - Text fields scanned from a file, which takes runs of plain characters
//   at once, against the same bytes as an answer line, scanned one
//   character at a time (bytes 26 and CR CR LF, which a file reads otherwise,
//   made plain).
// - Fields scanned straight from the bytes a channel has read ahead (the
//   quick scan) against the full scan a character at a time, with the
//   channel left the same after each.
// - A decimal field by the quick conversion (its digits over an exact power
//   of ten) against the full one, where the quick one decides; a field of
//   digits, taken as an integer, against the full decimal conversion.
// - Numbers read and converted where a channel has read them ahead
//   (read_single, read_double, read_int16) against the full scan of the
//   same bytes and the conversion of its field, with the channel left the
//   same after each.
// - The lines of a text as the line index counts and marks them, a chunk
//   of bytes at a time, against a plain walk over the bytes, looked up
//   from the last line back.
// - The nearest row of a duct table column that rises, searched by halves,
//   against the search row by row; the column built by steps from the input
//   or from its bytes as singles put in order, the target any single.
// - Texts read (read_text) where the channel has read them ahead against
//   the full scan of the same bytes, with the channel left the same.
// - Piped answers taken where their line is read ahead (digits and a line
//   end at once, any other number field by the quick scan) against ask and
//   read_single on the same answers: taken only when no flush was due, the
//   same value, the channel and the source left the same.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "input/duct_table.h"
#include "fuzz_compare.h"
#include "text/field_reader.h"
#include "text/free_format.h"
#include "text/keyboard.h"
#include "text/line_index.h"
#include "text/text_channel.h"

namespace {

using namespace stormsewer;
using fuzzing::differ;
using fuzzing::single_at;

// Whether two input channels stand at the same place: the bytes read, those
// read ahead, those pushed back and the end.
bool same_place(const InputChannel& quick, const InputChannel& exact) {
    return quick.position == exact.position && quick.buffer_position == exact.buffer_position &&
           quick.end_reached == exact.end_reached &&
           quick.pushed_back_count == exact.pushed_back_count &&
           std::memcmp(quick.pushed_back, exact.pushed_back,
                       static_cast<std::size_t>(exact.pushed_back_count)) == 0;
}

void check_scan(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // A file reads a byte 26 as the end of its data and CR CR LF as one line
    // end; an answer line reads both as they stand.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 26) bytes[i] = ' ';
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\r') bytes[i] = 'r';
    }
    InputChannel file = memory_input(bytes);
    InputSource from_file;
    InputSource from_line;
    begin_read(from_file, file);
    begin_answer(from_line, bytes);
    for (std::size_t n = 0; n <= size + 1; ++n) {
        const FieldType type = (data[n % size] & 1u) != 0 ? FieldType::text : FieldType::number;
        ScannedField by_run;
        ScannedField by_character;
        scan_field(from_file, type, by_run);
        scan_field(from_line, type, by_character);
        if (by_run.characters != by_character.characters || by_run.real != by_character.real ||
            by_run.ended != by_character.ended) {
            differ("a scanned field", by_run.characters, by_character.characters, 0);
        }
        if (by_run.ended) break;
    }
}

// The quick scan of fields read ahead from a channel (scan_field, skip_text)
// against the full scan of the same bytes a character at a time
// (scan_field_in_full): the same fields, and each channel left the same for
// the next read. Each input byte also chooses the next field's type, a new
// read, and a skip of a text.
void check_quick_scan(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    InputChannel quick_channel = memory_input(bytes);
    InputChannel full_channel = memory_input(bytes);
    InputSource quick;
    InputSource full;
    begin_read(quick, quick_channel);
    begin_read(full, full_channel);
    for (std::size_t n = 0; n <= size + 1; ++n) {
        const unsigned choice = data[(n * 7) % size];
        const FieldType type = (choice & 1u) != 0 ? FieldType::text : FieldType::number;
        ScannedField by_quick;
        ScannedField by_full;
        scan_field_in_full(full, type, by_full);
        if (type == FieldType::text && (choice & 6u) == 6u) {
            if (skip_text(quick) == by_full.ended) {
                differ("a skipped text", "", by_full.characters, 0);
            }
        } else {
            scan_field(quick, type, by_quick);
            if (by_quick.characters != by_full.characters || by_quick.real != by_full.real ||
                by_quick.ended != by_full.ended) {
                differ("a field by the quick scan", by_quick.characters, by_full.characters, 0);
            }
        }
        const InputChannel& q = quick_channel;
        const InputChannel& f = full_channel;
        if (!same_place(q, f) || at_end_of_file(q) != at_end_of_file(f)) {
            differ("the channel after a field by the quick scan",
                   std::to_string(q.position) + "/" + std::to_string(q.pushed_back_count),
                   std::to_string(f.position) + "/" + std::to_string(f.pushed_back_count), 0);
        }
        if (by_full.ended) break;
        if ((choice & 8u) != 0) {
            begin_read(quick, quick_channel);
            begin_read(full, full_channel);
        }
    }
}

// The quick conversion of a decimal field (the digits over an exact power
// of ten) against the full one, wherever the quick one decides: the same
// bits. The input's bytes are made mostly digits, with points, signs,
// blanks, exponents and other characters among them.
void check_quick_decimal(const std::uint8_t* data, std::size_t size) {
    constexpr std::string_view OTHERS = "..+- Ee&m";
    std::string text;
    for (std::size_t i = 0; i < size && i < 40; ++i) {
        const unsigned byte = data[i];
        text += byte < 200 ? static_cast<char>('0' + byte % 10) : OTHERS[byte % OTHERS.size()];
    }
    float single = 0;
    if (quick_decimal_single(text, single)) {
        const float full = decimal_in_full_single(text);
        if (std::memcmp(&single, &full, sizeof single) != 0) {
            differ("a single by the quick decimal conversion", text, text, single);
        }
    }
    double real = 0;
    if (quick_decimal_double(text, real)) {
        const double full = decimal_in_full_double(text);
        if (std::memcmp(&real, &full, sizeof real) != 0) {
            differ("a double by the quick decimal conversion", text, text, real);
        }
    }
    // Its digits alone as a field, which the conversions take as an integer
    // when it is short: correctly rounded as the full decimal conversion.
    ScannedField digits;
    for (char character : text) {
        if (character >= '0' && character <= '9') digits.characters += character;
    }
    if (!digits.characters.empty()) {
        const float as_single = field_to_single(digits);
        const float full_single = decimal_in_full_single(digits.characters);
        const double as_double = field_to_double(digits);
        const double full_double = decimal_in_full_double(digits.characters);
        if (std::memcmp(&as_single, &full_single, sizeof as_single) != 0 ||
            std::memcmp(&as_double, &full_double, sizeof as_double) != 0) {
            differ("a field of digits converted as an integer", digits.characters,
                   digits.characters, as_double);
        }
    }
}

// The same bytes read one read after another the quick way and the full way:
// `read_both` makes one read each way, compares them and tells whether the
// data has ended; after each read the two channels must stand at the same
// place, and where the choice byte has `new_read_bit` a new read begins.
template <typename ReadBoth>
void compare_reads(const std::uint8_t* data, std::size_t size, std::size_t stride,
                   unsigned new_read_bit, const char* what, ReadBoth read_both) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    InputChannel quick_channel = memory_input(bytes);
    InputChannel full_channel = memory_input(bytes);
    InputSource quick;
    InputSource full;
    begin_read(quick, quick_channel);
    begin_read(full, full_channel);
    for (std::size_t n = 0; n <= size + 1; ++n) {
        const unsigned choice = data[(n * stride) % size];
        const bool ended = read_both(quick, full, choice);
        if (!same_place(quick_channel, full_channel)) {
            differ(what, std::to_string(quick_channel.position),
                   std::to_string(full_channel.position), 0);
        }
        if (ended) break;
        if ((choice & new_read_bit) != 0) {
            begin_read(quick, quick_channel);
            begin_read(full, full_channel);
        }
    }
}

void check_quick_reads(const std::uint8_t* data, std::size_t size) {
    compare_reads(data, size, 5, 8u, "the channel after a number read where it was read ahead",
                  [](InputSource& quick, InputSource& full, unsigned choice) {
                      ScannedField by_full;
                      scan_field_in_full(full, FieldType::number, by_full);
                      bool found = false;
                      bool same = false;
                      if (choice % 3 == 0) {
                          float value = 0;
                          found = read_single(quick, value);
                          const float exact = field_to_single(by_full);
                          same = std::memcmp(&value, &exact, sizeof value) == 0;
                      } else if (choice % 3 == 1) {
                          double value = 0;
                          found = read_double(quick, value);
                          const double exact = field_to_double(by_full);
                          same = std::memcmp(&value, &exact, sizeof value) == 0;
                      } else {
                          std::int16_t value = 0;
                          found = read_int16(quick, value);
                          same = value == field_to_int16(by_full);
                      }
                      if (!same || found == by_full.ended) {
                          differ("a number read where the channel read it ahead", "",
                                 by_full.characters, 0);
                      }
                      return by_full.ended;
                  });
}

void check_line_index(const std::uint8_t* data, std::size_t size) {
    // Each input byte a line end of any kind, a run of plain bytes, or at
    // times a byte 26, which ends the data.
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned byte = data[i];
        switch (byte % 4) {
            case 0: bytes += '\n'; break;
            case 1: bytes += "\r\n"; break;
            case 2: bytes += byte == 254 ? '\x1a' : '\r'; break;
            default: bytes.append((byte >> 2) % 7, static_cast<char>('a' + byte % 3)); break;
        }
    }
    const std::string_view text = std::string_view(bytes).substr(0, bytes.find('\x1a'));
    // The plain walk: a line ends at LF, CR LF or a lone CR.
    std::vector<std::uint64_t> starts;
    for (std::size_t at = 0; at < text.size();) {
        starts.push_back(at);
        while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
        if (at < text.size())
            at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    }
    const LineIndex index(bytes);
    if (index.line_count() != starts.size()) {
        differ("the line count of the line index", std::to_string(index.line_count()),
               std::to_string(starts.size()), 0);
    }
    for (std::size_t line = starts.size(); line >= 1; --line) {
        if (index.start_of(line) != starts[line - 1]) {
            differ("the start of a line of the line index", std::to_string(index.start_of(line)),
                   std::to_string(starts[line - 1]), static_cast<double>(line));
        }
    }
    for (std::size_t offset = text.size(); offset-- > 0;) {
        const auto line = static_cast<std::size_t>(
            std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
        if (index.line_of(offset) != line) {
            differ("the line of an offset of the line index", std::to_string(index.line_of(offset)),
                   std::to_string(line), static_cast<double>(offset));
        }
    }
}

void check_nearest_row(const std::uint8_t* data, std::size_t size) {
    DuctTable table;
    if ((data[0] & 1u) != 0) {
        // The input's bytes as singles, not-a-numbers made zero, in order.
        std::vector<float> column;
        for (std::size_t r = 0; r < DUCT_ROWS; ++r) {
            const float value = single_at(data, size, 1 + (r * 4) % size);
            column.push_back(value == value ? value : 0.0f);
        }
        std::sort(column.begin(), column.end());
        for (std::size_t r = 0; r < DUCT_ROWS; ++r) table.values[r][AREA_RATIO - 1] = column[r];
    } else {
        // Steps of a few units in the last place, of a power of two from
        // 2^-30 to 2^9, or none.
        float value = single_at(data, size, 1);
        if (!std::isfinite(value)) value = 0;
        for (std::size_t r = 0; r < DUCT_ROWS; ++r) {
            const unsigned step = data[(5 + r) % size];
            if ((step & 3u) == 1u) {
                for (unsigned n = 0; n <= (step >> 2) % 4; ++n)
                    value = std::nextafter(value, 1e38f);
            } else if ((step & 3u) >= 2u) {
                value += std::ldexp(1.0f, static_cast<int>(step >> 2) % 40 - 30);
            }
            table.values[r][AREA_RATIO - 1] = value;
        }
    }
    note_rising_columns(table);
    const float targets[] = {
        single_at(data, size, size >= 4 ? size - 4 : 0),
        table.at(data[size - 1] % DUCT_ROWS, AREA_RATIO),
        std::nextafter(table.at(data[size / 2] % DUCT_ROWS, AREA_RATIO), -1e38f),
        std::nextafter(table.at(data[size / 3] % DUCT_ROWS, AREA_RATIO), 1e38f),
    };
    for (float target : targets) {
        const int halves = nearest_row(table, AREA_RATIO, target);
        const int rows = nearest_row_by_rows(table, AREA_RATIO, target);
        if (halves != rows) {
            const std::string quick = std::to_string(halves);
            const std::string exact = std::to_string(rows);
            differ("the nearest row of a duct table column", quick, exact, target);
        }
    }
}

void check_quick_read_texts(const std::uint8_t* data, std::size_t size) {
    compare_reads(data, size, 3, 4u, "the channel after a text read where it was read ahead",
                  [](InputSource& quick, InputSource& full, unsigned) {
                      ScannedField by_full;
                      scan_field_in_full(full, FieldType::text, by_full);
                      std::string value = "earlier";
                      if (read_text(quick, value) == by_full.ended || value != by_full.characters) {
                          differ("a text read where the channel read it ahead", value,
                                 by_full.characters, 0);
                      }
                      return by_full.ended;
                  });
}

void check_read_ahead_answers(const std::uint8_t* data, std::size_t size) {
    const std::string answers(reinterpret_cast<const char*>(data), size);
    Channels quick;
    Channels asked;
    quick.keyboard = piped_keyboard(answers);
    asked.keyboard = piped_keyboard(answers);
    for (std::size_t n = 0; n <= size + 1; ++n) {
        const bool may_wait = answer_may_wait(asked.keyboard);
        float by_quick = 0;
        const bool taken = take_read_ahead_answer(quick, by_quick);
        ask(asked, "", true);
        float by_ask = 0;
        const bool found = read_single(asked.input, by_ask);
        if (taken) {
            if (may_wait || !found ||
                std::bit_cast<std::uint32_t>(by_ask) != std::bit_cast<std::uint32_t>(by_quick)) {
                differ("a piped answer read ahead", std::to_string(by_quick),
                       std::to_string(by_ask), by_ask);
            }
        } else {
            ask(quick, "", true);
            read_single(quick.input, by_quick);
        }
        const InputChannel& q = quick.keyboard.piped;
        const InputChannel& a = asked.keyboard.piped;
        if (!same_place(q, a) || quick.input.kind != asked.input.kind ||
            (quick.input.channel == &q) != (asked.input.channel == &a) ||
            quick.input.answer_line != asked.input.answer_line ||
            quick.input.answer_position != asked.input.answer_position) {
            differ("the channel or the source after a piped answer read ahead",
                   std::to_string(q.position), std::to_string(a.position), by_ask);
        }
        if (!found) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0) check_scan(data, size);
    if (size > 0) check_quick_scan(data, size);
    check_quick_decimal(data, size);
    if (size > 0) check_nearest_row(data, size);
    if (size > 0) check_quick_reads(data, size);
    check_line_index(data, size);
    check_read_ahead_answers(data, size);
    if (size > 0) check_quick_read_texts(data, size);
    return 0;
}
