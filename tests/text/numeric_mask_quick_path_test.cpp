// render_field takes a quick integer path where it can; the digits must be
// those of the decimal expansion on every value, above all where the two
// roundings (16 significant digits, then the field's decimals) meet a half.
// write_masked_row writes a whole row from a compiled mask and keeps the
// last row; its bytes and column must be the mask cursor's.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

void compare(double value, const MaskField& field, Disagreement& first) {
    if (first.found) return;
    NumberText quick_text;
    NumberText expanded_text;
    const std::string_view quick = render_field(value, field, quick_text);
    const std::string_view expanded = render_field_by_expansion(value, field, expanded_text);
    if (quick != expanded) first = {true, value, field, std::string(quick), std::string(expanded)};
    // The quick path alone, where it decides.
    char alone[QUICK_FIELD_ROOM];
    const std::size_t length = render_field_quick(value, field, alone);
    if (!first.found && length != 0 && std::string_view(alone, length) != expanded) {
        first = {true, value, field, std::string(alone, length), std::string(expanded)};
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

// The quick path through its memo, against the expansion: `memo` is carried
// from one call to the next, as a row position carries it from the console's
// row to the report's.
std::string through_memo(double value, const MaskField& field, QuickFieldMemo& memo) {
    char out[QUICK_FIELD_ROOM];
    return std::string(out, render_field_quick(value, field, out, memo));
}

std::string expansion(double value, const MaskField& field) {
    NumberText text;
    return std::string(render_field_by_expansion(value, field, text));
}

TEST(NumericMaskQuickPath, AValueKeptFromOneFieldIsExactInTheNext) {
    // The console and the report write the same values through fields of
    // other widths: what the memo kept from one field must give another's
    // characters only where the padding is all that differs.
    const std::vector<MaskField> shapes = fields();
    for (const ValueFamily& family : families()) {
        std::mt19937_64 random(99);
        QuickFieldMemo memo;
        double kept = 0;
        MaskField field = shapes[0];
        for (int n = 0; n < 20'000; ++n) {
            // Mostly the same value again in a field of the same decimals
            // and any width (no integer position at all, with a point); at
            // times other decimals, or a new value.
            const int draw = n == 0 ? 0 : static_cast<int>(random() % 8);
            if (draw == 0) {
                field = shapes[random() % shapes.size()];
                kept = (random() % 2 ? -1 : 1) * family.draw(random, field);
            } else if (draw == 1 && field.has_point) {
                field.decimals = static_cast<int>(random() % 8);
            } else {
                field.integer_positions =
                    static_cast<int>(random() % 17) + (field.has_point ? 0 : 1);
            }
            const std::string memo_text = through_memo(kept, field, memo);
            char alone[QUICK_FIELD_ROOM];
            const std::size_t alone_length = render_field_quick(kept, field, alone);
            ASSERT_EQ(memo_text, std::string_view(alone, alone_length))
                << family.name << ": value " << kept << " in P=" << field.integer_positions
                << " D=" << field.decimals << " point " << field.has_point;
            if (!memo_text.empty()) {
                ASSERT_EQ(memo_text, expansion(kept, field))
                    << family.name << ": value " << kept << " in P=" << field.integer_positions
                    << " D=" << field.decimals << " point " << field.has_point;
            }
        }
    }
}

TEST(NumericMaskQuickPath, AKeptValueTakesTheLoneZeroAndTheOverflowOfEachField) {
    // One value through a run of fields: the lone "0" comes and goes with
    // the room before the point, a field too narrow takes the "%" form, and
    // other decimals or a zero of the other sign are another value.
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
    for (const Run& run : runs) {
        QuickFieldMemo memo;
        for (std::size_t step = 0; step < run.steps.size(); ++step) {
            const auto& [value, field] = run.steps[step];
            EXPECT_EQ(through_memo(value, field, memo), expansion(value, field))
                << run.name << ", step " << step;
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
    // eight, the general way past that. Its integer positions go in as one
    // word up to eight positions, after blanks beyond (up to the widest
    // field of the quick path), and a kept value's from the word of
    // characters its memo holds, sign and lone "0" in place. A value carries its
    // memo from each field to the next, so that kept digits meet every
    // width, every lone "0" and every sign place.
    std::vector<MaskField> shapes;
    for (int positions : {1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 16, 17, 20, 31, 32, 33, 39}) {
        shapes.push_back({positions, 0, false});
        for (int decimals = 0; decimals <= 10; ++decimals) {
            shapes.push_back({positions, decimals, true});
        }
    }
    // Magnitudes from 2^-11 up to below 10^8 split straight from their
    // binary form, the others by way of their rounded units.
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
            QuickFieldMemo memo;
            for (const MaskField& field : shapes) {
                const std::string expected = expansion(signed_value, field);
                const std::string kept = through_memo(signed_value, field, memo);
                char alone[QUICK_FIELD_ROOM];
                const std::size_t length = render_field_quick(signed_value, field, alone);
                EXPECT_EQ(kept, std::string_view(alone, length))
                    << signed_value << " in P=" << field.integer_positions
                    << " D=" << field.decimals << " point " << field.has_point;
                if (!kept.empty()) {
                    EXPECT_EQ(kept, expected)
                        << signed_value << " in P=" << field.integer_positions
                        << " D=" << field.decimals << " point " << field.has_point;
                }
            }
        }
    }
}

// --- the row writer against the cursor ---

// Every mask of the program, and masks the row writer leaves to the cursor:
// no field, a line break in the literal text, more fields than it compiles,
// a field too wide for its quick path.
const std::vector<std::string>& row_masks() {
    static const std::vector<std::string> masks = {
        "### ############.### #########.### #########.### ##############",
        "#####.## ######.### #####.### ###.### #####.###",
        "#####.## #########.### ########.### ######.### ########.###",
        "#####.## ######.### #####.### ###.### #####.### ######.## ####.##",
        "#####.## #########.### ########.### ######.### ########.### ######.## ####.##",
        "###.## ######.## ###.## ##.### ###.## ###.### ##.### ####.### ######.###",
        "###.## ######.## ###.## ##.### #####.###### #######.### ########.## #####.### "
        "############.###",
        "###.### ####.## ###.### ####.## ##.###### #####.#",
        "#######.## ########.## ##.### ####.## ###.### ###.## ##.##### ##.###",
        "#######.##",
        "#######.###",
        "  ##.## lead and tail  ",
        "no field at all",
        "##.#\r\n###",
        std::string(20, '#') + "." + std::string(30, '#'),
        "## ## ## ## ## ## ## ## ## ## ## ## ## ## ## ## ## ##",
        std::string(400, '#') + " " + std::string(400, '#') + " " + std::string(400, '#'),
    };
    return masks;
}

MaskValue draw_value(std::mt19937_64& random) {
    switch (random() % 6) {
        case 0: return single_value(static_cast<float>(random() % 100000) / 100.0f);
        case 1: return double_value(static_cast<double>(random() % 2'000'000) / 1000.0 - 1000.0);
        case 2: return double_value(std::ldexp(static_cast<double>(random() >> 11), -40));
        case 3: return double_value(std::pow(10.0, static_cast<double>(random() % 40)));
        case 4: {
            double value = 0;
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
            return double_value(value);  // NaN and INF included
        }
        default: return single_value(-static_cast<float>(random() % 1000) / 7.0f);
    }
}

// One row of 1 to 9 values, as the program writes them (an initializer list).
void write_row(TextChannel& channel, const std::string& mask, const std::vector<MaskValue>& v) {
    switch (v.size()) {
        case 1: write_masked_row(channel, mask, {v[0]}); return;
        case 2: write_masked_row(channel, mask, {v[0], v[1]}); return;
        case 3: write_masked_row(channel, mask, {v[0], v[1], v[2]}); return;
        case 4: write_masked_row(channel, mask, {v[0], v[1], v[2], v[3]}); return;
        case 5: write_masked_row(channel, mask, {v[0], v[1], v[2], v[3], v[4]}); return;
        case 6: write_masked_row(channel, mask, {v[0], v[1], v[2], v[3], v[4], v[5]}); return;
        case 7: write_masked_row(channel, mask, {v[0], v[1], v[2], v[3], v[4], v[5], v[6]}); return;
        case 8:
            write_masked_row(channel, mask, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
            return;
        default:
            write_masked_row(channel, mask, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
            return;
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

TEST(MaskedRowWriter, WritesTheCursorsBytesAndColumnOnEveryMask) {
    std::mt19937_64 random(777);
    for (const int width : {0, 80}) {
        TextChannel by_row = memory_channel(width);
        TextChannel by_cursor = memory_channel(width);
        for (int n = 0; n < 20'000; ++n) {
            const std::string& mask = row_masks()[random() % row_masks().size()];
            std::vector<MaskValue> values(1 + random() % 9);
            for (MaskValue& value : values) value = draw_value(random);
            // Rows start anywhere on a line; the same row often comes twice
            // (console and report), which the writer keeps.
            if (random() % 4 == 0) {
                const std::string lead(random() % 70, 'x');
                write_text(by_row, lead, Separator::stay);
                write_text(by_cursor, lead, Separator::stay);
            }
            const int times = random() % 3 == 0 ? 2 : 1;
            const std::size_t row_start = by_row.pending.size();
            const std::size_t cursor_start = by_cursor.pending.size();
            for (int time = 0; time < times; ++time) {
                write_row(by_row, mask, values);
                write_by_cursor(by_cursor, mask, values);
            }
            // Or the same values through another mask, as the console and
            // the report get them in the speed mode.
            if (random() % 3 == 0) {
                const std::string& other = row_masks()[random() % row_masks().size()];
                write_row(by_row, other, values);
                write_by_cursor(by_cursor, other, values);
            }
            ASSERT_EQ(by_row.pending.substr(row_start), by_cursor.pending.substr(cursor_start))
                << "mask «" << mask << "», row " << n << ", width " << width;
            ASSERT_EQ(by_row.column, by_cursor.column) << "mask «" << mask << "», row " << n;
        }
    }
}

TEST(MaskedRowWriter, AKeptRowIsNotTakenForAnotherMaskOrOtherValues) {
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

}  // namespace
}  // namespace stormsewer
