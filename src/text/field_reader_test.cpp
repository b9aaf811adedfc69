#include "text/field_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace stormsewer {
namespace {

// One item of a read and what it must receive. `present` is false when the
// scan is expected to meet the end of the data before any character.
struct Item {
    enum class Type { single, double_precision, int16, text };
    Type type;
    std::variant<float, double, std::int16_t, std::string> expected;
    bool present = true;
};

Item single(float value, bool present = true) { return {Item::Type::single, value, present}; }
Item real(double value, bool present = true) {
    return {Item::Type::double_precision, value, present};
}
Item int16(std::int16_t value, bool present = true) { return {Item::Type::int16, value, present}; }
Item text(std::string value, bool present = true) {
    return {Item::Type::text, std::move(value), present};
}

struct ReaderCase {
    const char* name;
    std::string bytes;
    std::vector<Item> items;
};

void PrintTo(const ReaderCase& reader_case, std::ostream* out) { *out << reader_case.name; }

// Same bits: tells -0 from 0 and compares infinities.
template <typename Number>
void expect_same_number(Number expected, Number actual, std::size_t index) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << "item " << index;
        return;
    }
    EXPECT_EQ(expected, actual) << "item " << index;
    EXPECT_EQ(std::signbit(expected), std::signbit(actual)) << "item " << index;
}

void read_items(InputSource& source, const std::vector<Item>& items) {
    for (std::size_t index = 0; index < items.size(); ++index) {
        const Item& item = items[index];
        bool present = false;
        switch (item.type) {
            case Item::Type::single: {
                float value = -1;
                present = read_single(source, value);
                expect_same_number(std::get<float>(item.expected), value, index);
                break;
            }
            case Item::Type::double_precision: {
                double value = -1;
                present = read_double(source, value);
                expect_same_number(std::get<double>(item.expected), value, index);
                break;
            }
            case Item::Type::int16: {
                std::int16_t value = -1;
                present = read_int16(source, value);
                EXPECT_EQ(std::get<std::int16_t>(item.expected), value) << "item " << index;
                break;
            }
            case Item::Type::text: {
                std::string value = "unset";
                present = read_text(source, value);
                const auto& expected = std::get<std::string>(item.expected);
                EXPECT_EQ(expected.size(), value.size()) << "item " << index;
                EXPECT_EQ(expected, value) << "item " << index;
                break;
            }
        }
        EXPECT_EQ(item.present, present) << "item " << index;
    }
}

class FileFields : public testing::TestWithParam<ReaderCase> {};

TEST_P(FileFields, ReadsItemsInOrder) {
    InputChannel channel = memory_input(GetParam().bytes);
    InputSource source;
    begin_read(source, channel);
    read_items(source, GetParam().items);
}

// Long fields built piece by piece.
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string bytes;
    for (std::string_view piece : pieces) bytes.append(piece);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    LinesOfADataFile, FileFields,
    testing::Values(
        ReaderCase{"value_and_description",
                   "0.5, roughness coefficient\r\n2, next\r\n",
                   {single(0.5f), text("roughness coefficient"), single(2), text("next")}},
        ReaderCase{"missing_description_shifts_the_reads",
                   "0.5\r\n2, next line\r\n",
                   {single(0.5f), text("2"), single(0), text("line")}},
        ReaderCase{"comma_inside_a_description",
                   "0.5, slope, in metres\r\n",
                   {single(0.5f), text("slope"), single(0), text("metres")}},
        ReaderCase{"blank_separates_numbers", "12 34", {single(12), single(34), single(0, false)}},
        ReaderCase{"many_blanks_between_numbers",
                   "1.5   2.5",
                   {single(1.5f), single(2.5f), single(0, false)}},
        ReaderCase{"blanks_round_a_comma_make_one_delimiter",
                   "1.5 , 2.5\r\n",
                   {single(1.5f), single(2.5f), single(0, false)}},
        ReaderCase{"tab_separates_numbers", "1\t2", {single(1), single(2)}},
        ReaderCase{"text_keeps_inner_and_trailing_blanks",
                   "A1 , first line\r\n",
                   {text("A1 "), text("first line")}},
        ReaderCase{"text_keeps_d", "1.5D2", {text("1.5D2")}},
        ReaderCase{"quoted_texts_hold_commas",
                   "\"a, b\",\"c\"  , d\r\n",
                   {text("a, b"), text("c"), text("d")}},
        ReaderCase{
            "text_after_closing_quote_starts_next_field", "\"ab\"cd\r\n", {text("ab"), text("cd")}},
        ReaderCase{"empty_quoted_text_is_a_field", "\"\",x", {text(""), text("x")}},
        ReaderCase{"line_end_ends_a_quoted_field", "\"ab\r\ncd", {text("ab"), text("cd")}},
        ReaderCase{"number_goes_on_after_its_closing_quote", "\"1\"5 7", {single(15), single(7)}},
        ReaderCase{"quoted_number_holds_comma_and_blanks",
                   "\"1,5\",\"  +2.5\"",
                   {single(1), single(2.5f)}},
        ReaderCase{"decimal_comma_splits_a_number", "0,5", {single(0), single(5)}},
        ReaderCase{"empty_field_between_commas",
                   ",5,,",
                   {single(0), single(5), single(0), single(0, false)}},
        ReaderCase{"empty_line_is_a_field", "\r\n7", {single(0), single(7)}},
        ReaderCase{"lone_cr_ends_a_field", "1\r2", {single(1), single(2)}},
        // CR, then CR LF read as LF: the LF completes the first line end.
        ReaderCase{"cr_takes_the_following_lf", "1\r\r\n2", {single(1), single(2)}},
        ReaderCase{"byte_26_ends_the_data",
                   "1\x1a"
                   "2\r\n",
                   {single(1), single(0, false), text("", false)}},
        ReaderCase{"reads_after_the_end_give_zero",
                   "3",
                   {single(3), single(0, false), real(0, false), int16(0, false), text("", false)}},
        ReaderCase{"text_field_limit_leaves_the_rest",
                   joined({std::string(5000, 'a'), "\r\nnext"}),
                   {text(std::string(4096, 'a')), text(std::string(904, 'a')), text("next")}},
        ReaderCase{"closing_quote_at_the_limit_opens_the_next_field",
                   joined({"\"", std::string(4096, 'a'), "\"b,c\"\r\nd"}),
                   {text(std::string(4096, 'a')), text("b,c"), text("d")}},
        ReaderCase{"blank_after_the_limit_is_skipped",
                   joined({std::string(4096, 'a'), "  b"}),
                   {text(std::string(4096, 'a')), text("b")}},
        ReaderCase{"number_field_limit_leaves_the_rest",
                   joined({"1", std::string(66, '0'), "123"}),
                   {real(1e66), single(123)}},
        ReaderCase{"comma_at_the_limit_belongs_to_the_field",
                   joined({"1", std::string(66, '0'), ",5"}),
                   {real(1e66), single(5), single(0, false)}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// One number field converted to each item type.
struct ConversionCase {
    const char* name;
    std::string field;
    float as_single;
    double as_double;
    std::int16_t as_int16;
};

void PrintTo(const ConversionCase& conversion, std::ostream* out) { *out << conversion.name; }

class NumberConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(NumberConversion, GivesEachItemType) {
    const ConversionCase& conversion = GetParam();
    for (int type = 0; type < 3; ++type) {
        InputSource source;
        begin_answer(source, conversion.field);
        if (type == 0) {
            float value = -1;
            EXPECT_TRUE(read_single(source, value));
            expect_same_number(conversion.as_single, value, 0);
        } else if (type == 1) {
            double value = -1;
            EXPECT_TRUE(read_double(source, value));
            expect_same_number(conversion.as_double, value, 1);
        } else {
            std::int16_t value = -1;
            EXPECT_TRUE(read_int16(source, value));
            EXPECT_EQ(conversion.as_int16, value);
        }
    }
}

constexpr float INF_F = std::numeric_limits<float>::infinity();
constexpr double INF_D = std::numeric_limits<double>::infinity();
constexpr std::int16_t INT16_LOWEST = -32768;

INSTANTIATE_TEST_SUITE_P(
    Fields, NumberConversion,
    testing::Values(
        ConversionCase{"d_exponent", "1.5D2", 150, 150, 150},
        ConversionCase{"lower_d_exponent", "2.5d-1", 0.25f, 0.25, 0},
        ConversionCase{"minus", "-3", -3, -3, -3}, ConversionCase{"plus", "+3", 3, 3, 3},
        ConversionCase{"leading_point", ".5", 0.5f, 0.5, 0},
        ConversionCase{"signed_leading_point", "-.5e1", -5, -5, -5},
        ConversionCase{"point_without_digits", "1.", 1, 1, 1},
        ConversionCase{"lone_point", ".", 0, 0, 0}, ConversionCase{"lone_sign", "-", 0, 0, 0},
        ConversionCase{"tenth", "0.1", 0.1f, 0.1, 0},
        ConversionCase{"trailing_letters", "12abc", 12, 12, 12},
        ConversionCase{"unit_after_number", "2.5m", 2.5f, 2.5, 2},
        ConversionCase{"exponent_without_digits", "1e", 1, 1, 1},
        ConversionCase{"exponent_sign_without_digits", "1e+", 1, 1, 1},
        ConversionCase{"no_leading_number", "abc", 0, 0, 0},
        // The decimal number must start with a digit or a point and a digit.
        ConversionCase{"never_an_infinity_word", "-Infinite", 0, 0, 0},
        ConversionCase{"never_a_nan_word", "NaNe", 0, 0, 0},
        ConversionCase{"never_hexadecimal_float", "0x1.8p1", 0, 0, 0},
        // Correct rounding straight to single: through double it would tie to 1.
        ConversionCase{"rounded_directly_to_single", "1.0000000596046447753906251",
                       1.00000011920928955078125f, 1.0000000596046448, 1},
        ConversionCase{"beyond_single_range", "1e39", INF_F, 1e39, INT16_LOWEST},
        ConversionCase{"negative_beyond_range", "-1e400", -INF_F, -INF_D, INT16_LOWEST},
        ConversionCase{"below_the_smallest", "1e-50", 0, 1e-50, 0},
        ConversionCase{"negative_below_the_smallest", "-1e-400", -0.0f, -0.0, 0},
        ConversionCase{"huge_exponent", "1e99999999999999999999", INF_F, INF_D, INT16_LOWEST},
        ConversionCase{"subnormal_single", "1e-45", 1e-45f, 1e-45, 0},
        // Integers: rounded to the item's precision, ties to even.
        ConversionCase{"integer_tie_to_even_down", "16777217", 16777216, 16777217, 1},
        ConversionCase{"integer_tie_to_even_up", "16777219", 16777220, 16777219, 3},
        ConversionCase{"eighteen_digits", "123456789012345678", 123456789012345678.0f,
                       123456789012345678.0, -3250},
        ConversionCase{"integer_minus_zero", "-0", 0, 0, 0},
        // 19 characters and more, unmarked: a decimal number, no integer overflow.
        ConversionCase{"nineteen_characters", "-999999999999999999", -1e18f, -1e18, 1},
        ConversionCase{"twenty_digits", "99999999999999999999", 1e20f, 1e20, -1},
        // 16 bits: low 16 bits of an integer, nearest even of a real.
        ConversionCase{"int16_low_bits", "70000", 70000, 70000, 4464},
        ConversionCase{"int16_negative_low_bits", "-70000", -70000, -70000, -4464},
        ConversionCase{"int16_wraps_to_minus_one", "65535", 65535, 65535, -1},
        ConversionCase{"int16_long_digit_run", "1234567890123456789012345",
                       1234567890123456789012345.0f, 1234567890123456789012345.0, -8327},
        ConversionCase{"int16_half_to_even_down", "2.5", 2.5f, 2.5, 2},
        ConversionCase{"int16_half_to_even_up", "3.5", 3.5f, 3.5, 4},
        ConversionCase{"int16_negative_half", "-0.5", -0.5f, -0.5, 0},
        ConversionCase{"int16_highest_real", "32767.4", 32767.4f, 32767.4, 32767},
        ConversionCase{"int16_rounds_out_of_range", "32767.5", 32767.5f, 32767.5, INT16_LOWEST},
        ConversionCase{"int16_lowest_real", "-32768.4", -32768.4f, -32768.4, INT16_LOWEST},
        ConversionCase{"int16_real_far_out", "1e10", 1e10f, 1e10, INT16_LOWEST},
        // & numbers: a base, then the longest run of its digits.
        ConversionCase{"hexadecimal", "&H10", 16, 16, 16},
        ConversionCase{"hexadecimal_lower", "&hff", 255, 255, 255},
        ConversionCase{"octal_named", "&o17", 15, 15, 15},
        ConversionCase{"octal_right_after_ampersand", "&17", 15, 15, 15},
        ConversionCase{"octal_stops_at_eight", "&178", 15, 15, 15},
        ConversionCase{"binary", "&B101", 5, 5, 5}, ConversionCase{"lone_ampersand", "&", 0, 0, 0},
        ConversionCase{"prefix_without_digits", "&H", 0, 0, 0},
        ConversionCase{"no_valid_digit", "&Hxyz", 0, 0, 0},
        // After & a D stays a digit and a point does not make the field real.
        ConversionCase{"d_after_ampersand_is_a_digit", "&HD", 13, 13, 13},
        ConversionCase{"hex_with_d_digit", "&H1D2", 466, 466, 466},
        ConversionCase{"point_after_ampersand", "&H1.5", 1, 1, 1},
        ConversionCase{"hex_sixteen_bits", "&HFFFF", 65535, 65535, -1},
        ConversionCase{"hex_wraps_modulo_2_64", "&H1FFFFFFFFFFFFFFFF", 18446744073709551616.0f,
                       18446744073709551616.0, -1},
        ConversionCase{"integer_before_ampersand", "12&H5", 12, 12, 12},
        ConversionCase{"real_mark_before_ampersand", "1.5&D2", 1.5f, 1.5, 2}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(ScanField, MarksRealAndChangesDBeforeAmpersandOnly) {
    struct Case {
        std::string bytes;
        std::string characters;
        bool real;
    };
    const std::vector<Case> cases = {
        {"1.5D2", "1.5E2", true},  {"3d1", "3e1", true},   {"12", "12", false},
        {"&HD.d", "&HD.d", false}, {"1D&d", "1E&d", true}, {"\"1\"2", "12", false},
    };
    for (const Case& scan_case : cases) {
        InputSource source;
        begin_answer(source, scan_case.bytes);
        ScannedField field;
        scan_field(source, FieldType::number, field);
        EXPECT_EQ(scan_case.characters, field.characters) << scan_case.bytes;
        EXPECT_EQ(scan_case.real, field.real) << scan_case.bytes;
        EXPECT_FALSE(field.ended) << scan_case.bytes;
    }
}

TEST(ScanField, EndedOnlyWhenTheEndComesBeforeAnyCharacter) {
    struct Case {
        std::string bytes;
        bool ended;
    };
    const std::vector<Case> cases = {
        {"", true}, {"  \t ", true}, {"\r\n", false}, {",", false}, {"\"\"", false}, {"\x1a", true},
    };
    for (const Case& scan_case : cases) {
        InputChannel channel = memory_input(scan_case.bytes);
        InputSource source;
        begin_read(source, channel);
        ScannedField field;
        scan_field(source, FieldType::number, field);
        EXPECT_EQ(scan_case.ended, field.ended) << "bytes of size " << scan_case.bytes.size();
    }
}

TEST(BeginRead, ChannelNotOpenGivesZeroAndEmptyText) {
    InputChannel never_opened;
    InputChannel closed = memory_input("5, five\r\n");
    close_channel(closed);
    for (InputChannel* channel : {&never_opened, &closed}) {
        InputSource source;
        begin_answer(source, "7");  // replaced by the read, not read from
        begin_read(source, *channel);
        EXPECT_EQ(InputSource::Kind::empty, source.kind);
        read_items(source, {single(0, false), text("", false), int16(0, false)});
    }
}

TEST(BeginRead, EachReadContinuesWhereThePreviousStopped) {
    InputChannel channel = memory_input("1, one\r\n2, two\r\n");
    InputSource source;
    begin_read(source, channel);
    read_items(source, {single(1)});
    begin_answer(source, "99");  // a question in between
    read_items(source, {single(99)});
    begin_read(source, channel);
    read_items(source, {text("one"), single(2), text("two")});
}

TEST(AnswerLine, FirstFieldOfTheLineIsTheAnswer) {
    struct Case {
        std::string line;
        float answer;
        bool present;
    };
    const std::vector<Case> cases = {
        {"1.2", 1.2f, true}, {"", 0, false},   {"12abc", 12, true}, {" 3 ", 3, true},
        {"1,5", 1, true},    {"abc", 0, true}, {"   ", 0, false},
    };
    for (const Case& answer : cases) {
        InputSource source;
        begin_answer(source, answer.line);
        float value = -1;
        EXPECT_EQ(answer.present, read_single(source, value)) << "«" << answer.line << "»";
        EXPECT_EQ(answer.answer, value) << "«" << answer.line << "»";
    }
}

TEST(InputSource, StartsAsAnEmptyAnswerLine) {
    InputSource source;
    float value = -1;
    EXPECT_FALSE(read_single(source, value));
    EXPECT_EQ(0, value);
}

// A file's text fields take runs of plain characters at once; an answer line
// is scanned a character at a time. Over the same bytes both give the same
// fields, quotes, line ends and the 4096-character limit included. (The
// bytes hold no byte 26, which ends a file's data, and no CR before CR LF,
// which a file reads as one line end and an answer line as two.)
TEST(FieldScan, AFileGivesTheFieldsAnAnswerLineGives) {
    const char* const pieces[] = {"b",   " ",  ",", "\"", "\r\n", "\n",
                                  "\rb", "\t", ".", "D",  "&",    "1"};
    std::mt19937 random(4096);
    for (int n = 0; n < 3000; ++n) {
        std::string bytes;
        const std::size_t length = random() % 3 == 0 ? 4000 + random() % 5000 : random() % 40;
        for (std::size_t i = 0; i < length; ++i) {
            // Long runs of one letter reach the field limit.
            bytes += random() % 8 == 0 ? pieces[random() % std::size(pieces)] : "a";
        }
        InputChannel file = memory_input(bytes);
        InputSource from_file;
        InputSource from_line;
        begin_read(from_file, file);
        begin_answer(from_line, bytes);
        for (std::size_t field = 0; field <= bytes.size() + 1; ++field) {
            const FieldType type = random() % 2 ? FieldType::text : FieldType::number;
            ScannedField by_run;
            ScannedField by_character;
            scan_field(from_file, type, by_run);
            scan_field(from_line, type, by_character);
            ASSERT_EQ(by_run.characters, by_character.characters)
                << "case " << n << ", field " << field;
            ASSERT_EQ(by_run.real, by_character.real);
            ASSERT_EQ(by_run.ended, by_character.ended);
            if (by_run.ended) break;
        }
    }
}

// Bytes of every kind the scan decides on, in runs long enough to reach
// the field limits now and then.
std::string random_field_bytes(std::mt19937& random, std::size_t length) {
    const char* const pieces[] = {"12", ".5",     "e", "E-3",  "+",    "-",  "D",    "d",
                                  "&",  "&H",     " ", "\t",   ",",    "\"", "\r\n", "\n",
                                  "\r", "\r\r\n", "b", "\x1a", "\xe9", "x y"};
    std::string bytes;
    while (bytes.size() < length) {
        if (random() % 6 == 0) {
            bytes += pieces[random() % std::size(pieces)];
        } else {
            bytes.append(random() % 400 == 0  ? 4090 + random() % 10
                         : random() % 40 == 0 ? 60 + random() % 20
                                              : 1 + random() % 4,
                         random() % 2 ? '7' : 'a');
        }
    }
    return bytes;
}

// What the next reads of a channel see.
void expect_same_channel(const InputChannel& quick, const InputChannel& full,
                         const std::string& where) {
    ASSERT_EQ(full.position, quick.position) << where;
    ASSERT_EQ(full.buffer_position, quick.buffer_position) << where;
    ASSERT_EQ(full.buffer, quick.buffer) << where;
    ASSERT_EQ(full.end_reached, quick.end_reached) << where;
    ASSERT_EQ(full.pushed_back_count, quick.pushed_back_count) << where;
    for (int i = 0; i < full.pushed_back_count; ++i) {
        ASSERT_EQ(full.pushed_back[i], quick.pushed_back[i]) << where;
    }
    ASSERT_EQ(read_offset(full), read_offset(quick)) << where;
    ASSERT_EQ(at_end_of_file(full), at_end_of_file(quick)) << where;
}

// The fields of two channels over the same bytes, one scanned by
// scan_field (or skip_text or read_text, for some texts, or read and converted by
// read_single, read_double or read_int16, for some numbers) and one by
// scan_field_in_full,
// field after field: the same fields and the channels left the same.
void expect_quick_scan_as_full(InputChannel& quick_channel, InputChannel& full_channel,
                               std::mt19937& random, const std::string& name) {
    InputSource quick;
    InputSource full;
    begin_read(quick, quick_channel);
    begin_read(full, full_channel);
    for (std::size_t n = 0;; ++n) {
        const std::string where = name + ", field " + std::to_string(n);
        const FieldType type = random() % 2 ? FieldType::text : FieldType::number;
        ScannedField by_quick;
        ScannedField by_full;
        scan_field_in_full(full, type, by_full);
        const auto read = random() % 6;
        if (type == FieldType::text && read < 2) {
            ASSERT_EQ(!by_full.ended, skip_text(quick)) << where;
        } else if (type == FieldType::text && read == 2) {
            std::string value = "earlier";
            ASSERT_EQ(!by_full.ended, read_text(quick, value)) << where;
            ASSERT_EQ(by_full.characters, value) << where;
        } else if (type == FieldType::number && read == 0) {
            float value = 1;
            ASSERT_EQ(!by_full.ended, read_single(quick, value)) << where;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(field_to_single(by_full)),
                      std::bit_cast<std::uint32_t>(value))
                << where;
        } else if (type == FieldType::number && read == 1) {
            double value = 1;
            ASSERT_EQ(!by_full.ended, read_double(quick, value)) << where;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(field_to_double(by_full)),
                      std::bit_cast<std::uint64_t>(value))
                << where;
        } else if (type == FieldType::number && read == 2) {
            std::int16_t value = 1;
            ASSERT_EQ(!by_full.ended, read_int16(quick, value)) << where;
            ASSERT_EQ(field_to_int16(by_full), value) << where;
        } else {
            scan_field(quick, type, by_quick);
            ASSERT_EQ(by_full.characters, by_quick.characters) << where;
            ASSERT_EQ(by_full.real, by_quick.real) << where;
            ASSERT_EQ(by_full.ended, by_quick.ended) << where;
        }
        expect_same_channel(quick_channel, full_channel, where);
        if (by_full.ended && random() % 4 == 0) break;
        if (n > 200000) FAIL() << name << ": the reads do not end";
        // A new read at times, as each line of a file is one.
        if (random() % 3 == 0) {
            begin_read(quick, quick_channel);
            begin_read(full, full_channel);
        }
    }
}

TEST(FieldScan, QuickScanGivesWhatTheFullScanGives) {
    std::mt19937 random(67);
    for (int n = 0; n < 3000; ++n) {
        const std::string bytes =
            random_field_bytes(random, random() % 5 == 0 ? 5000 : random() % 60);
        InputChannel quick = memory_input(bytes);
        InputChannel full = memory_input(bytes);
        expect_quick_scan_as_full(quick, full, random, "case " + std::to_string(n));
        if (HasFatalFailure()) return;
    }
}

// A file is read in blocks: fields, CR LF and the blanks after a number
// that cross from one block into the next.
TEST(FieldScan, QuickScanOfAFileReadInBlocksGivesWhatTheFullScanGives) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("stormsewer_quick_scan_" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".dat");
    std::mt19937 random(65536);
    for (int n = 0; n < 12; ++n) {
        {
            std::string bytes = random_field_bytes(random, 64 * 1024 * (1 + n % 3) + random() % 64);
            // No byte 26, which would end the data before the first block ends.
            for (char& byte : bytes) {
                if (byte == '\x1a') byte = ',';
            }
            std::ofstream(path, std::ios::binary) << bytes;
        }
        InputChannel quick;
        InputChannel full;
        open_input(quick, path.string());
        open_input(full, path.string());
        ASSERT_TRUE(quick.is_open());
        expect_quick_scan_as_full(quick, full, random, "file " + std::to_string(n));
        if (HasFatalFailure()) break;
    }
    std::filesystem::remove(path);
}

// A text ends at a line end, a comma, a quote or a byte 26 wherever it
// stands among the bytes the quick scan compares sixteen at a time, and
// runs on past a blank or a tab there; a text up to the end of the bytes
// read ahead, or to its limit, goes the full way.
TEST(FieldScan, QuickScanFindsTheEndOfATextAnywhereInItsBytes) {
    const std::string ends[] = {"\n", "\r\n", "\r", ",", "\"", "\x1a", " x\n", "\t,", ""};
    std::mt19937 random(16);
    for (const std::string& end : ends) {
        for (std::size_t length = 0; length <= 50; ++length) {
            for (const std::size_t limit_length : {std::size_t{0}, TEXT_FIELD_LIMIT - 20}) {
                const std::string text(length + limit_length, length % 2 ? 'a' : '7');
                const std::string bytes = " " + text + end + "next\r\n";
                InputChannel quick = memory_input(bytes);
                InputChannel full = memory_input(bytes);
                expect_quick_scan_as_full(
                    quick, full, random,
                    "text of " + std::to_string(text.size()) + " then «" + end + "»");
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Numbers of a few digits with a point somewhere or none, ended by a comma
// or a line end, as a file holds them: read where the channel has them,
// the value the conversion of the field's text gives, and the channel
// after them where the full scan leaves it; and those just past that
// shape (eight digits, a second point, a sign, a letter, a blank).
TEST(FieldScan, PlainNumbersReadAsTheirFieldsConvert) {
    std::mt19937 random(7);
    const char* const ends[] = {",", "\n", "\r\n", "\r", " ,", "x,", ".5,", "", "\x1a"};
    for (int n = 0; n < 40000; ++n) {
        std::string text = std::to_string(random() % (n % 2 ? 10000000 : 1000));
        if (random() % 4 == 0) text.insert(0, random() % 3, '0');
        if (random() % 3 != 0) text.insert(random() % (text.size() + 1), 1, '.');
        if (random() % 50 == 0) text = (random() % 2 ? "-" : "+") + text;
        const std::string end = ends[random() % std::size(ends)];
        const std::string bytes = text + end + "9\r\n";
        InputChannel quick_channel = memory_input(bytes);
        InputChannel full_channel = memory_input(bytes);
        InputSource quick;
        InputSource full;
        begin_read(quick, quick_channel);
        begin_read(full, full_channel);
        ScannedField field;
        scan_field_in_full(full, FieldType::number, field);
        const std::string where = "«" + bytes + "»";
        if (n % 3 == 0) {
            std::int16_t value = 1;
            ASSERT_TRUE(read_int16(quick, value)) << where;
            ASSERT_EQ(field_text_to_int16(field.characters, field.real), value) << where;
        } else {
            float value = 1;
            ASSERT_TRUE(read_single(quick, value)) << where;
            ASSERT_EQ(
                std::bit_cast<std::uint32_t>(field_text_to_single(field.characters, field.real)),
                std::bit_cast<std::uint32_t>(value))
                << where;
        }
        expect_same_channel(quick_channel, full_channel, where);
        if (HasFatalFailure()) return;
    }
}

// A decimal field as the scan gives it: blanks, a sign, digits with a point
// somewhere (or none, or two), at times an exponent and what follows a
// number; lengths, zeros and exponents round the limits of the exact powers.
std::string random_decimal(std::mt19937& random) {
    std::string text(random() % 8 == 0 ? 1 + random() % 2 : 0, ' ');
    const auto sign = random() % 4;
    if (sign != 0 && sign != 3) text += sign == 1 ? '+' : '-';
    const std::size_t digits = random() % 25;
    const std::size_t point = random() % (digits + 2);
    for (std::size_t i = 0; i < digits; ++i) {
        if (i == point) text += '.';
        const auto kind = random() % 4;
        text += kind == 0 ? '0' : kind == 1 ? '9' : static_cast<char>('0' + random() % 10);
    }
    if (point == digits || random() % 20 == 0) text += '.';
    if (random() % 4 == 0) {
        text += random() % 2 ? 'E' : 'e';
        const auto exponent_sign = random() % 3;
        if (exponent_sign != 0) text += exponent_sign == 1 ? '+' : '-';
        if (random() % 8 != 0)
            text += std::to_string(random() % 4 == 0 ? random() % 2000 : random() % 30);
    }
    const char* const after[] = {"", "", "", "m", "&H1", " ", ".5", "-"};
    text += after[random() % std::size(after)];
    return text;
}

template <typename Real>
void expect_same_bits(Real in_full, Real quick, const std::string& text) {
    ASSERT_EQ(in_full, quick) << "«" << text << "»";
    ASSERT_EQ(std::signbit(in_full), std::signbit(quick)) << "«" << text << "»";
}

// Where the quick conversion of a decimal field decides, it gives the full
// conversion's value, bit for bit; and it does decide for plain fields.
TEST(DecimalConversion, QuickGivesWhatTheFullConversionGives) {
    std::mt19937 random(24);
    int single_decided = 0;
    int double_decided = 0;
    for (int n = 0; n < 200000; ++n) {
        const std::string text = random_decimal(random);
        float single = 0;
        if (quick_decimal_single(text, single)) {
            ++single_decided;
            expect_same_bits(decimal_in_full_single(text), single, text);
        }
        double real = 0;
        if (quick_decimal_double(text, real)) {
            ++double_decided;
            expect_same_bits(decimal_in_full_double(text), real, text);
        }
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(single_decided, 20000);
    EXPECT_GT(double_decided, 40000);
    // Plain digits, which the conversions take as an integer: correctly
    // rounded too, so the same as the full decimal conversion.
    for (int n = 0; n < 20000; ++n) {
        ScannedField field;
        const std::size_t length = 1 + random() % 19;
        for (std::size_t i = 0; i < length; ++i) {
            field.characters += random() % 3 == 0 ? '0' : static_cast<char>('0' + random() % 10);
        }
        expect_same_bits(decimal_in_full_single(field.characters), field_to_single(field),
                         field.characters);
        expect_same_bits(decimal_in_full_double(field.characters), field_to_double(field),
                         field.characters);
        if (HasFatalFailure()) return;
    }
    for (const char* plain : {"0.6", "1.5", "72.", "-0.45", " +80.25", ".5", "0.001", "-0.0",
                              "0.01000000000", "16777216.", "2.5m"}) {
        float single = 0;
        double real = 0;
        EXPECT_TRUE(quick_decimal_single(plain, single)) << plain;
        EXPECT_TRUE(quick_decimal_double(plain, real)) << plain;
        expect_same_bits(decimal_in_full_single(plain), single, plain);
        expect_same_bits(decimal_in_full_double(plain), real, plain);
    }
    // Beyond the exact singles, within the exact doubles: by way of the
    // nearest double, but where that double is a midpoint between two
    // singles (8388608.5, 16777217, 33554438 are; 16777217.00000001 lies
    // past one), and so where the decimal lies just off a midpoint that is
    // the double nearest to it (the midpoints 1152922260521091072, 72 above
    // the first decimal, and 1152925146739113984, 16 below the second): the
    // single nearest to that double would be the wrong one.
    for (const char* by_double :
         {"0.001329326163", "0.00000000001", "-0.0000000000000", "123456789.5", "16777217.00000001",
          "16777219.99999999", "0.999999999999999", "9007199254740991.", "900719925474099.1",
          "0.000000000000000001", "3.402823466385288", "1000000000000000000"}) {
        float single = 0;
        EXPECT_TRUE(quick_decimal_single(by_double, single)) << by_double;
        expect_same_bits(decimal_in_full_single(by_double), single, by_double);
    }
    for (const char* beyond :
         {"16777217.", "8388608.5", "-33554438.0", "1152922260521091000.", "1152925146739114000.",
          "0.12345678901234567890", "9007199254740993.", "0.9999999999999999",
          "0.0000000000000000000001", "3.4028234663852886", "2.5E3", "1e5", ".", "-",
          "10000000000000000000"}) {
        float single = 0;
        EXPECT_FALSE(quick_decimal_single(beyond, single)) << beyond;
        if (quick_decimal_single(beyond, single)) {
            expect_same_bits(decimal_in_full_single(beyond), single, beyond);
        }
    }
}

}  // namespace
}  // namespace stormsewer

namespace stormsewer {
namespace {

// Whether the next answer is there follows the scan, whatever separates the
// answers: read ahead whole (has_buffered_field), the field read from those
// bytes alone is the field read with every later byte, so that the scan asks
// for no more (a piped answer does not wait).
struct BufferedFieldCase {
    std::string bytes;
    bool field_there;  // for the first field of the bytes
};

const BufferedFieldCase BUFFERED_FIELD_CASES[] = {
    {"1,", true},           {"1\n", true},      {"1\r2", true},  {"1\r", false},
    {"1 2", true},          {"1 ", false},      {"1  \t", false}, {"1 \r", false},
    {"1 \r\n", true},       {"  1,", true},     {"  ", false},   {"", false},
    {"1", false},           {"\"1,5\"", false}, {"\"1,5\",", true}, {"\"1 5\" ,", true},
    {"\"1\n", true},        {",", true},        {"\x1a", true},  {"12\x1a", true},
    {std::string(66, '9'), false},              {std::string(67, '9'), false},
    {std::string(67, '9') + "8", true},         {std::string(67, '9') + " ", false},
};

TEST(BufferedField, IsThereExactlyWhenItsSeparatorIsReadAhead) {
    for (const BufferedFieldCase& c : BUFFERED_FIELD_CASES) {
        EXPECT_EQ(has_buffered_field(memory_input(c.bytes)), c.field_there) << "«" << c.bytes << "»";
    }
}

TEST(BufferedField, WhenThereTheScanNeedsNoLaterByte) {
    const std::string answers[] = {
        "1,2,,3.5,\r\n7",   "1\r2\r\r3\r",  "1 2  3\t4 ,5 \r\n6", "\"1,5\",2\"3\"4, 5",
        " 1e5 , -2 ,\n\n", "0\n1\n\n2\r\n", std::string(70, '9') + " 1," + std::string(67, '8') + "\n2",
        "4\x1a" "5",
    };
    for (const std::string& all : answers) {
        InputChannel whole = memory_input(all);
        for (int field = 0; field < 40 && !at_end_of_file(whole); ++field) {
            for (std::size_t cut = whole.buffer_position; cut <= all.size(); ++cut) {
                InputChannel ahead = whole;
                ahead.buffer.resize(cut);
                if (!has_buffered_field(ahead)) continue;
                SCOPED_TRACE(testing::Message() << "«" << all << "», field " << field << ", "
                                                << cut << " bytes read ahead");
                InputChannel later = whole;
                InputSource from_ahead;
                InputSource from_later;
                begin_read(from_ahead, ahead);
                begin_read(from_later, later);
                float by_ahead = -1;
                float by_later = -1;
                EXPECT_EQ(read_single(from_ahead, by_ahead), read_single(from_later, by_later));
                EXPECT_EQ(std::bit_cast<std::uint32_t>(by_ahead),
                          std::bit_cast<std::uint32_t>(by_later));
                EXPECT_EQ(ahead.position, later.position);
                EXPECT_EQ(std::string(ahead.pushed_back, ahead.pushed_back_count),
                          std::string(later.pushed_back, later.pushed_back_count));
            }
            InputSource source;
            begin_read(source, whole);
            float value = 0;
            read_single(source, value);
        }
    }
}

}  // namespace
}  // namespace stormsewer
