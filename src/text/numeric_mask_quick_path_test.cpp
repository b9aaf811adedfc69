// The rows of the program take a quick integer path to the characters of a
// field where it can; they must be those of render_field, the decimal
// expansion, on every value, above all where the two roundings (16
// significant digits, then the field's decimals) meet a half. And a row
// placed by write_fixed_row straight into the channel's block must have the
// bytes and column of the mask cursor.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "text/field_digits.h"
#include "text/numeric_mask.h"
#include "text/text_channel.h"

namespace stormsewer {
namespace {

double parse(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The first value where the quick path and the expansion part, if any.
struct Disagreement {
    bool found = false;
    double value = 0;
    MaskField field;
    std::string quick;
    std::string expanded;
};

// The quick path's characters; empty where it leaves the value to the
// expansion.
std::string quick(double value, const MaskField& field) {
    char out[QUICK_FIELD_ROOM];
    return std::string(out, field_digits::render_known_field(value, field, out));
}

std::string expansion(double value, const MaskField& field) {
    NumberText text;
    return std::string(render_field(value, field, text));
}

void compare(double value, const MaskField& field, Disagreement& first) {
    if (first.found) return;
    const std::string expanded = expansion(value, field);
    const std::string alone = quick(value, field);
    if (!alone.empty() && alone != expanded) {
        first = {true, value, field, alone, expanded};
    }
}

// Every field shape of the system's masks and a few more: no point, a point
// with no decimals, up to 20 decimals (past the quick path's reach).
std::vector<MaskField> fields() {
    std::vector<MaskField> shapes;
    for (int positions : {2, 3, 5, 7, 12, 14}) {
        shapes.push_back({positions, 0, false});
        for (int decimals : {0, 1, 2, 3, 5, 6, 8, 12, 16, 19, 20}) {
            shapes.push_back({positions, decimals, true});
        }
    }
    return shapes;
}

struct ValueFamily {
    const char* name;
    // The n-th value of the family, drawn with the generator.
    std::function<double(std::mt19937_64&, const MaskField&)> draw;
};

// A decimal number with the given digits, its point placed so that the
// last digit is `places` places after the point.
std::string with_point(std::string digits, int places) {
    if (static_cast<int>(digits.size()) <= places) {
        digits.insert(0, static_cast<std::size_t>(places + 1) - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(places), ".");
    return digits;
}

const std::vector<ValueFamily>& families() {
    static const std::vector<ValueFamily> all = {
        {"any magnitude from 2^-80 to 2^60",
         [](std::mt19937_64& random, const MaskField&) {
             const int exponent = static_cast<int>(random() % 140) - 80;
             return std::ldexp(0.5 + static_cast<double>(random() >> 11) * 0x1p-54, exponent);
         }},
        {"single precision values, as the rows hold them",
         [](std::mt19937_64& random, const MaskField&) {
             const int exponent = static_cast<int>(random() % 50) - 25;
             return static_cast<double>(static_cast<float>(
                 std::ldexp(0.5 + static_cast<double>(random() >> 11) * 0x1p-54, exponent)));
         }},
        {"decimals that end in 5 one place past the field (ties)",
         [](std::mt19937_64& random, const MaskField& field) {
             const int places = std::min(field.decimals, 10) + 1;
             std::string digits = std::to_string(random() % 100'000'000'000ULL) + "5";
             double value = parse(with_point(digits, places));
             return random() % 2 ? static_cast<double>(static_cast<float>(value)) : value;
         }},
        {"17 to 22 significant digits around a 16-digit half",
         [](std::mt19937_64& random, const MaskField&) {
             static const char* const tails[] = {"5", "49999", "50001", "4999999", "500000001"};
             const std::uint64_t digits =
                 1'000'000'000'000'000ULL + random() % 9'000'000'000'000'000ULL;
             const int exponent = static_cast<int>(random() % 30) - 15;
             return parse(std::to_string(digits) + tails[random() % 5] + "e" +
                          std::to_string(exponent));
         }},
        {"ties and 16-digit halves below 2^-11, which the binary split takes too",
         [](std::mt19937_64& random, const MaskField& field) {
             const int places = std::min(field.decimals, 10) + 1;
             if (places >= 5 && random() % 2 == 0) {
                 // (10 x + 5) 10^-places, below 4.88 10^-4.
                 std::uint64_t limit = 48;
                 for (int place = 5; place < places; ++place) limit *= 10;
                 const std::string digits = std::to_string(random() % (limit / 10 + 1)) + "5";
                 return parse(with_point(digits, places));
             }
             static const char* const tails[] = {"5", "49999", "50001", "4999999", "500000001"};
             const std::uint64_t digits =
                 1'000'000'000'000'000ULL + random() % 9'000'000'000'000'000ULL;
             const int exponent = -19 - static_cast<int>(random() % 45);
             return parse(std::to_string(digits) + tails[random() % 5] + "e" +
                          std::to_string(exponent));
         }},
        {"14 or 15 digits down to the last decimal, then a tail just below a half",
         [](std::mt19937_64& random, const MaskField& field) {
             // The 16th significant digit lies in the tail, which the
             // digit past it rounds up to a half or leaves below.
             const int decimals = std::min(field.decimals, 8);
             const std::size_t units_digits = 14 + random() % 2;
             std::string digits = std::to_string(1 + random() % 9);
             while (digits.size() < units_digits) digits += static_cast<char>('0' + random() % 10);
             digits += std::to_string(40 + random() % 10);
             return parse(with_point(digits, decimals + 2));
         }},
        {"nines that carry into a new digit",
         [](std::mt19937_64& random, const MaskField&) {
             const int nines = 1 + static_cast<int>(random() % 18);
             const int places = static_cast<int>(random() % 12);
             return parse(with_point(std::string(static_cast<std::size_t>(nines), '9'), places)) +
                    (static_cast<double>(random() % 3) - 1) * 1e-17;
         }},
        {"a whole part of 15 to 17 digits",
         [](std::mt19937_64& random, const MaskField& field) {
             const double whole = std::ldexp(1.0, 47 + static_cast<int>(random() % 10));
             return (whole + static_cast<double>(random() % 1000)) / std::pow(10.0, field.decimals);
         }},
        {"any bit pattern that is a finite number",
         [](std::mt19937_64& random, const MaskField&) {
             double value = 0;
             do {
                 const std::uint64_t bits = random();
                 std::memcpy(&value, &bits, sizeof value);
             } while (!std::isfinite(value));
             return value;
         }},
    };
    return all;
}

TEST(NumericMaskQuickPath, AgreesWithTheExpansionOnEveryFamilyOfValues) {
    const std::vector<MaskField> shapes = fields();
    for (const ValueFamily& family : families()) {
        std::mt19937_64 random(20240611);
        Disagreement first;
        for (int n = 0; n < 40'000 && !first.found; ++n) {
            const MaskField& field = shapes[random() % shapes.size()];
            const double value = family.draw(random, field);
            compare(value, field, first);
            compare(-value, field, first);
        }
        EXPECT_FALSE(first.found) << family.name << ": value " << first.value
                                  << " in P=" << first.field.integer_positions
                                  << " D=" << first.field.decimals << " gives «" << first.quick
                                  << "», the expansion «" << first.expanded << "»";
    }
}

TEST(NumericMaskQuickPath, TakesTheLoneZeroAndTheOverflowOfEachField) {
    // One value through a run of fields: the lone "0" comes and goes with
    // the room before the point, a field too narrow takes the "%" form.
    struct Run {
        const char* name;
        std::vector<std::pair<double, MaskField>> steps;
    };
    const std::vector<Run> runs = {
        {"a half, down to no integer position",
         {{0.5, {3, 2, true}}, {0.5, {1, 2, true}}, {0.5, {0, 2, true}}, {0.5, {3, 2, true}}}},
        {"a negative half: the sign leaves the zero no room, then none for itself",
         {{-0.5, {3, 2, true}},
          {-0.5, {1, 2, true}},
          {-0.5, {2, 2, true}},
          {-0.5, {0, 2, true}},
          {-0.5, {4, 2, true}}}},
        {"one to three positions short of the field",
         {{123.456, {6, 1, true}},
          {123.456, {3, 1, true}},
          {123.456, {2, 1, true}},
          {123.456, {0, 1, true}},
          {123.456, {6, 1, true}}}},
        {"a whole number without a point",
         {{-123.0, {5, 0, false}},
          {-123.0, {4, 0, false}},
          {-123.0, {3, 0, false}},
          {-123.0, {5, 0, false}}}},
        {"the same value with other decimals",
         {{2.675, {5, 2, true}},
          {2.675, {5, 1, true}},
          {2.675, {3, 3, true}},
          {2.675, {7, 2, true}},
          {2.675, {7, 0, true}}}},
        {"zeros of both signs",
         {{0.0, {3, 1, true}}, {-0.0, {3, 1, true}}, {-0.0, {5, 1, true}}, {0.0, {5, 1, true}}}},
        {"a rounding that carries into a new digit",
         {{99.996, {4, 2, true}},
          {99.996, {3, 2, true}},
          {99.996, {2, 2, true}},
          {99.996, {6, 2, true}}}},
    };
    // A field with no room for a lone "0" or the sign before the point is
    // left to the expansion; every other step is the quick path's.
    for (const Run& run : runs) {
        for (std::size_t step = 0; step < run.steps.size(); ++step) {
            const auto& [value, field] = run.steps[step];
            const bool room_before_point =
                field.integer_positions >= (std::signbit(value) ? 2 : 1) || std::fabs(value) >= 1;
            const std::string by_quick = quick(value, field);
            if (room_before_point) {
                EXPECT_EQ(by_quick, expansion(value, field)) << run.name << ", step " << step;
            } else {
                EXPECT_TRUE(by_quick.empty() || by_quick == expansion(value, field))
                    << run.name << ", step " << step << ": «" << by_quick << "»";
            }
        }
    }
}

TEST(NumericMaskQuickPath, AgreesOnZerosSubnormalsAndTheEdgesOfItsRange) {
    const double values[] = {
        0.0,
        -0.0,
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(),
        0x1p-68,
        0x1p-69,
        0x1p52,
        0x1p53,
        0x1p53 + 2,
        9999999999999999.0,
        1e16,
        0.5,
        0.05,
        0.005,
        2.675,
        static_cast<double>(2.675f),
        static_cast<double>(1234567.9f),
        99.999,
        999999.6,
        std::numeric_limits<double>::max(),
    };
    for (const MaskField& field : fields()) {
        Disagreement first;
        for (double value : values) {
            compare(value, field, first);
            compare(-value, field, first);
        }
        EXPECT_FALSE(first.found) << "value " << first.value
                                  << " in P=" << first.field.integer_positions
                                  << " D=" << first.field.decimals << " gives «" << first.quick
                                  << "», the expansion «" << first.expanded << "»";
    }
}

TEST(NumericMaskQuickPath, DigitWordsAgreeAtTheEdgesOfTheirLayout) {
    // The quick path splits a value at the point into two words of digits:
    // one word for both parts up to four digits each, one a part up to
    // eight; past that it leaves the value to the expansion. Its integer
    // positions go in as one word up to eight positions, after blanks
    // beyond (up to the widest field of the quick path), sign and lone "0"
    // in place: every width, every lone "0" and every sign place.
    std::vector<MaskField> shapes;
    for (int positions : {1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 16, 17, 20, 31, 32, 33, 39}) {
        shapes.push_back({positions, 0, false});
        for (int decimals = 0; decimals <= 10; ++decimals) {
            shapes.push_back({positions, decimals, true});
        }
    }
    // Magnitudes from 2^-11 up to below 10^8 split straight from their
    // binary form, smaller ones by their scaled fraction.
    std::vector<double> values = {0.0,     0.5,    0.05,   0.00049,  0.0005,
                                  1.0,     9.5,    0.125,  0.999995, 0x1p-11,
                                  0x1p-12, 0.0004, 0x1p26, 0x1p27,   99999999.995};
    for (int digits = 1; digits <= 10; ++digits) {
        const double power = std::pow(10.0, digits);
        for (double fraction : {0.0, 0.5, 0.25, 0.0001, 0.99999, 0.123456789}) {
            values.push_back(power - 1 + fraction);
            values.push_back(power / 10 + fraction);
            values.push_back(static_cast<double>(static_cast<float>(power - 1 + fraction)));
        }
    }
    for (double value : values) {
        for (double signed_value : {value, -value}) {
            for (const MaskField& field : shapes) {
                const std::string alone = quick(signed_value, field);
                if (!alone.empty()) {
                    EXPECT_EQ(alone, expansion(signed_value, field))
                        << signed_value << " in P=" << field.integer_positions
                        << " D=" << field.decimals << " point " << field.has_point;
                }
            }
        }
    }
}

void write_by_cursor(TextChannel& channel, const std::string& mask,
                     const std::vector<MaskValue>& values) {
    NumericMask cursor;
    start_mask(cursor, mask);
    for (std::size_t i = 0; i < values.size(); ++i) {
        write_masked(channel, cursor, values[i].value, values[i].precision, i + 1 == values.size());
    }
    finish_mask(channel, cursor);
}

TEST(MaskedRowWriter, WritesEachRowThroughItsOwnMaskAndValues) {
    // The same values through two masks in turn, then other values through
    // the first: each row is its own.
    TextChannel channel = memory_channel();
    write_masked_row(channel, "##.## ###.#", {single_value(1.5f), double_value(2.25)});
    write_masked_row(channel, "###.# ##.##", {single_value(1.5f), double_value(2.25)});
    write_masked_row(channel, "##.## ###.#", {single_value(1.5f), double_value(2.5)});
    write_masked_row(channel, "##.## ###.#", {double_value(1.5), double_value(2.5)});
    // -0 and +0 look alike to ==, not to the row.
    write_masked_row(channel, "##.## ###.#", {double_value(1.5), double_value(-0.0)});
    write_masked_row(channel, "##.## ###.#", {double_value(1.5), double_value(0.0)});
    EXPECT_EQ(channel.pending,
              " 1.50   2.3\r\n"
              "  1.5  2.25\r\n"
              " 1.50   2.5\r\n"
              " 1.50   2.5\r\n"
              " 1.50  -0.0\r\n"
              " 1.50   0.0\r\n");
}

TEST(MaskedRowWriter, AClosedChannelGetsNothing) {
    TextChannel closed;
    write_masked_row(closed, "##.##", {single_value(1.0f)});
    EXPECT_TRUE(closed.pending.empty());
    EXPECT_EQ(closed.column, 0);
}

// --- rows through masks read when the program is built ---

// The program's row masks, read as it reads them.
constexpr RowMask CATCHMENT =
    row_mask("### ############.### #########.### #########.### ##############");
constexpr RowMask SPEED_CONSOLE =
    row_mask("#####.## ######.### #####.### ###.### #####.### ######.## ####.##");
constexpr RowMask SPEED_REPORT =
    row_mask("#####.## #########.### ########.### ######.### ########.### ######.## ####.##");
constexpr RowMask SHEAR =
    row_mask("###.## ######.## ###.## ##.### ###.## ###.### ##.### ####.### ######.###");
constexpr RowMask SLOPE = row_mask(
    "###.## ######.## ###.## ##.### #####.###### #######.### ########.## #####.### "
    "############.###");
constexpr RowMask LINE_BLOCK = row_mask("###.### ####.## ###.### ####.## ##.###### #####.#");
constexpr RowMask SUMMARY =
    row_mask("#######.## ########.## ##.### ####.## ###.### ###.## ##.##### ##.###");
// A literal text before the first field and after the last, and a field
// without a point.
constexpr RowMask WITH_LITERALS = row_mask("  <##.##> and ####, then ###.#### end ");

// What a fixed row wrote: whether it went straight into the block, and the
// bytes and column of the channel.
struct FixedRow {
    bool quick = false;
    std::string bytes;
    int column = 0;
};

// The values at the positions whose bit is set in `doubles` are doubles,
// the others singles.
template <const RowMask& MASK, unsigned DOUBLES, std::size_t... INDEX>
bool put_values(TextChannel& channel, const std::vector<double>& values,
                std::index_sequence<INDEX...>) {
    return !put_fixed_row<MASK>(
                channel,
                static_cast<std::conditional_t<((DOUBLES >> INDEX) & 1u) != 0, double, float>>(
                    values[INDEX])...)
                .empty();
}

template <const RowMask& MASK, unsigned DOUBLES, std::size_t... INDEX>
std::string_view write_values(TextChannel& channel, const std::vector<double>& values,
                              std::index_sequence<INDEX...>) {
    return write_fixed_row<MASK>(
        channel, static_cast<std::conditional_t<((DOUBLES >> INDEX) & 1u) != 0, double, float>>(
                     values[INDEX])...);
}

template <const RowMask& MASK, unsigned DOUBLES, std::size_t... INDEX>
void write_values_again(TextChannel& channel, std::string_view row,
                        const std::vector<double>& values, std::index_sequence<INDEX...>) {
    write_fixed_row_again<MASK>(
        channel, row,
        static_cast<std::conditional_t<((DOUBLES >> INDEX) & 1u) != 0, double, float>>(
            values[INDEX])...);
}

// The same values as the cursor gets them.
std::vector<MaskValue> as_mask_values(const std::vector<double>& values, unsigned doubles) {
    std::vector<MaskValue> row;
    for (std::size_t i = 0; i < values.size(); ++i) {
        row.push_back(((doubles >> i) & 1u) != 0 ? double_value(values[i])
                                                 : single_value(static_cast<float>(values[i])));
    }
    return row;
}

// Values of every kind a row meets: ordinary ones of the singles' and the
// doubles' precision, zeros, magnitudes below 2^-11 and at the edge of the
// binary split, values one to four positions wider than their field or
// more, and, rarely, INF, NAN and any bit pattern.
double draw_row_value(std::mt19937_64& random) {
    const double sign = random() % 4 == 0 ? -1.0 : 1.0;
    // The kinds only the expansion writes come one time in 50.
    switch (random() % 50 == 0 ? 6 + random() % 4 : random() % 6) {
        case 0: return sign * static_cast<double>(random() % 100000) / 100.0;
        case 1: return sign * static_cast<double>(random() % 2'000'000) / 1000.0;
        case 2: return sign * 0.0;
        case 3:
            return sign * std::ldexp(0.5 + static_cast<double>(random() >> 11) * 0x1p-54,
                                     -static_cast<int>(random() % 80));
        case 4:
            return sign * std::pow(10.0, static_cast<double>(random() % 5)) *
                   (1.0 + static_cast<double>(random() % 1000) / 1000.0);
        case 9:
            return sign * std::pow(10.0, static_cast<double>(5 + random() % 12)) *
                   (1.0 + static_cast<double>(random() % 1000) / 1000.0);
        case 5: return sign * (std::pow(10.0, static_cast<double>(random() % 8)) - 0.0005);
        case 6: return sign * std::numeric_limits<double>::infinity();
        case 7: return std::numeric_limits<double>::quiet_NaN();
        default: {
            double value = 0;
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
    }
}

// Rows of `COUNT` values through MASK, the quick way and by the cursor, on
// channels that start at any column, with and without a width; the quick
// one gathers blocks, so that rows meet the end of a block too. Returns how
// many rows went straight into the block.
template <const RowMask& MASK, std::size_t COUNT, unsigned DOUBLES>
int check_fixed_rows(std::mt19937_64& random, int rows) {
    int quick = 0;
    for (const int width : {0, 80}) {
        TextChannel by_row = memory_channel_in_blocks(width, 1500);
        TextChannel by_cursor = memory_channel(width);
        for (int n = 0; n < rows; ++n) {
            std::vector<double> values(COUNT);
            for (double& value : values) value = draw_row_value(random);
            if (random() % 4 == 0) {
                const std::string lead(random() % 70, 'x');
                write_text(by_row, lead, Separator::stay);
                write_text(by_cursor, lead, Separator::stay);
            }
            // The same values twice, as the console and the report mostly
            // get them: the second time through what the first one kept.
            const int times = random() % 2 == 0 ? 2 : 1;
            for (int time = 0; time < times; ++time) {
                const std::size_t before = by_row.block_used;
                if (put_values<MASK, DOUBLES>(by_row, values, std::make_index_sequence<COUNT>{})) {
                    ++quick;
                } else {
                    EXPECT_EQ(by_row.block_used, before) << "a row left to the cursor wrote";
                    write_values<MASK, DOUBLES>(by_row, values, std::make_index_sequence<COUNT>{});
                }
                write_by_cursor(by_cursor, std::string(MASK.text), as_mask_values(values, DOUBLES));
                EXPECT_EQ(by_row.column, by_cursor.column) << "mask «" << MASK.text << "»";
            }
        }
        flush_channel(by_row);
        EXPECT_EQ(by_row.pending, by_cursor.pending) << "mask «" << MASK.text << "»";
    }
    return quick;
}

TEST(FixedRowWriter, WritesTheCursorsBytesAndColumnOnEveryProgramMask) {
    std::mt19937_64 random(4711);
    struct Case {
        const char* name;
        int (*check)(std::mt19937_64&, int);
    };
    // Singles and doubles where the program has them, and other mixes.
    const Case cases[] = {
        {"catchment", check_fixed_rows<CATCHMENT, 5, 0u>},
        {"speed, console", check_fixed_rows<SPEED_CONSOLE, 7, 0b10010u>},
        {"speed, console, part of the fields", check_fixed_rows<SPEED_CONSOLE, 5, 0b10010u>},
        {"speed, report", check_fixed_rows<SPEED_REPORT, 7, 0b10010u>},
        {"shear stress", check_fixed_rows<SHEAR, 9, 0b10u>},
        {"slope", check_fixed_rows<SLOPE, 8, 0b10000010u>},
        {"slope, all fields, all doubles", check_fixed_rows<SLOPE, 9, 0x1FFu>},
        {"line block", check_fixed_rows<LINE_BLOCK, 6, 0u>},
        {"summary", check_fixed_rows<SUMMARY, 8, 0b10u>},
        {"literals around the fields", check_fixed_rows<WITH_LITERALS, 3, 0b101u>},
        {"one value", check_fixed_rows<WITH_LITERALS, 1, 0u>},
    };
    for (const Case& row_case : cases) {
        SCOPED_TRACE(row_case.name);
        // Most rows go straight into the block (of the twice 4500 or so
        // written); some meet its end, or hold a value only the expansion
        // writes.
        const int rows = 3000;
        EXPECT_GT(row_case.check(random, rows), rows);
    }
}

TEST(FixedRowWriter, AClosedChannelOrAFullBlockLeavesTheRowToTheCursor) {
    TextChannel closed;
    EXPECT_TRUE(put_fixed_row<LINE_BLOCK>(closed, 1.0f, 2.0f).empty());
    EXPECT_TRUE(write_fixed_row<LINE_BLOCK>(closed, 1.0f, 2.0f).empty());
    EXPECT_TRUE(closed.pending.empty());

    // A block smaller than a row's room: every row goes the cursor's way,
    // with the same bytes, and gives no characters back.
    TextChannel small = memory_channel_in_blocks(0, 64);
    EXPECT_TRUE(put_fixed_row<LINE_BLOCK>(small, 0.3f, 0.25f, 1.5f, 12.0f, 0.004f, 2.5f).empty());
    EXPECT_TRUE(write_fixed_row<LINE_BLOCK>(small, 0.3f, 0.25f, 1.5f, 12.0f, 0.004f, 2.5f).empty());
    flush_channel(small);
    EXPECT_EQ(small.pending, "  0.300    0.25   1.500   12.00  0.004000     2.5\r\n");
}

TEST(FixedRowWriter, TheSameRowAgainOnAnotherChannelIsTheCursors) {
    // The row on one channel, then its characters on another, as the
    // console and the report get a row: from any column, with blocks that
    // the first or the second channel's row meets the end of, the first
    // channel closed, and values only the cursor writes.
    std::mt19937_64 random(2718);
    for (const std::size_t first_block : {std::size_t{64}, std::size_t{700}, std::size_t{4096}}) {
        for (const bool first_open : {true, false}) {
            TextChannel first =
                first_open ? memory_channel_in_blocks(0, first_block) : TextChannel{};
            TextChannel second = memory_channel_in_blocks(80, 500);
            TextChannel by_cursor = memory_channel(80);
            for (int n = 0; n < 2000; ++n) {
                std::vector<double> values(9);
                for (double& value : values) value = draw_row_value(random);
                const std::string lead(random() % 50, 'x');
                write_text(second, lead, Separator::stay);
                write_text(by_cursor, lead, Separator::stay);
                const std::string_view row =
                    write_values<SHEAR, 0b10u>(first, values, std::make_index_sequence<9>{});
                write_values_again<SHEAR, 0b10u>(second, row, values,
                                                 std::make_index_sequence<9>{});
                write_by_cursor(by_cursor, std::string(SHEAR.text), as_mask_values(values, 0b10u));
                ASSERT_EQ(second.column, by_cursor.column);
            }
            flush_channel(second);
            EXPECT_EQ(second.pending, by_cursor.pending)
                << "first block " << first_block << ", first open " << first_open;
        }
    }
}

template <const RowMask& NARROW, const RowMask& WIDE, unsigned DOUBLES, std::size_t... INDEX>
void write_values_widened(TextChannel& channel, std::string_view row,
                          const std::vector<double>& values, std::index_sequence<INDEX...>) {
    write_fixed_row_widened<NARROW, WIDE>(
        channel, row,
        static_cast<std::conditional_t<((DOUBLES >> INDEX) & 1u) != 0, double, float>>(
            values[INDEX])...);
}

// The report's row of the speed mode made from the console's characters: the
// cursor's bytes and column through the report's mask for every kind of
// value (those that fill their console field, overflow it or are not
// numbers included), from any column, with blocks that either row meets
// the end of, all fields or the first five; made from the characters, not
// afresh, for ordinary values.
template <std::size_t COUNT>
void check_widened_rows(std::mt19937_64& random) {
    for (const std::size_t console_block : {std::size_t{90}, std::size_t{4096}}) {
        TextChannel console = memory_channel_in_blocks(0, console_block);
        TextChannel report = memory_channel_in_blocks(80, 700);
        TextChannel by_cursor = memory_channel(80);
        for (int n = 0; n < 3000; ++n) {
            std::vector<double> values(COUNT);
            for (double& value : values) value = draw_row_value(random);
            const std::string lead(random() % 50, 'x');
            write_text(report, lead, Separator::stay);
            write_text(by_cursor, lead, Separator::stay);
            const std::string_view row = write_values<SPEED_CONSOLE, 0b10010u>(
                console, values, std::make_index_sequence<COUNT>{});
            write_values_widened<SPEED_CONSOLE, SPEED_REPORT, 0b10010u>(
                report, row, values, std::make_index_sequence<COUNT>{});
            write_by_cursor(by_cursor, std::string(SPEED_REPORT.text),
                            as_mask_values(values, 0b10010u));
            ASSERT_EQ(report.column, by_cursor.column);
        }
        flush_channel(report);
        EXPECT_EQ(report.pending, by_cursor.pending) << "console block " << console_block;
    }
}

TEST(FixedRowWriter, AWiderRowFromTheCharactersOfANarrowerIsTheCursors) {
    static_assert(row_detail::widens(SPEED_CONSOLE, SPEED_REPORT));
    static_assert(!row_detail::widens(SPEED_REPORT, SPEED_CONSOLE));
    static_assert(!row_detail::widens(SHEAR, SLOPE));
    std::mt19937_64 random(1618);
    check_widened_rows<7>(random);
    check_widened_rows<5>(random);

    TextChannel console = memory_channel_in_blocks(0, 4096);
    TextChannel report = memory_channel_in_blocks(0, 4096);
    const std::string_view row = write_fixed_row<SPEED_CONSOLE>(console, 40.0f, 162.902, 0.024f,
                                                                0.0001f, 0.002, 1.0f, 0.01f);
    ASSERT_FALSE(row.empty());
    EXPECT_TRUE((row_detail::put_widened_row<SPEED_CONSOLE, SPEED_REPORT, 7>(report, row)));
    // A value that overflows its console field: left to be written afresh.
    const std::string_view wide =
        write_fixed_row<SPEED_CONSOLE>(console, 1.0f, 1.0, 1.0f, 1.0f, 1.0, 1.0f, 99999.0f);
    EXPECT_FALSE((row_detail::put_widened_row<SPEED_CONSOLE, SPEED_REPORT, 7>(report, wide)));
    flush_channel(report);
    TextChannel by_cursor = memory_channel(0);
    write_by_cursor(
        by_cursor, std::string(SPEED_REPORT.text),
        {single_value(40.0f), double_value(162.902), single_value(0.024f), single_value(0.0001f),
         double_value(0.002), single_value(1.0f), single_value(0.01f)});
    EXPECT_EQ(report.pending, by_cursor.pending);
}

TEST(FixedRowWriter, AFieldOfKnownShapeIsTheExpansionsWhereverTheQuickPathDecides) {
    // A value through fields of every shape the rows meet: the quick path's
    // characters, in the field or in its "%" form, are the expansion's; and
    // it decides the ordinary values of the program's fields.
    std::vector<MaskField> shapes;
    for (int positions : {0, 1, 2, 3, 4, 6, 8, 9, 12, 14}) {
        shapes.push_back({positions, 0, false});
        for (int decimals : {0, 1, 2, 3, 6, 8, 9}) shapes.push_back({positions, decimals, true});
    }
    std::mt19937_64 random(31337);
    for (int n = 0; n < 60'000; ++n) {
        const double value = draw_row_value(random);
        for (int step = 0; step < 3; ++step) {
            const MaskField& field = shapes[random() % shapes.size()];
            const std::string by_quick = quick(value, field);
            if (!by_quick.empty()) {
                ASSERT_EQ(by_quick, expansion(value, field))
                    << value << " in P=" << field.integer_positions << " D=" << field.decimals
                    << " point " << field.has_point;
            }
        }
    }
    EXPECT_EQ(quick(12.345, {4, 2, true}), "  12.35");
    EXPECT_EQ(quick(-0.5, {3, 3, true}), " -0.500");
    EXPECT_EQ(quick(123456.0, {3, 1, true}), "%123456.0");
}

}  // namespace
}  // namespace stormsewer
