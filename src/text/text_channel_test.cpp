/*
 * Checks the output channels by the bytes they write and the column they leave. Short cases
 * compare a channel with results worked out by hand. Longer ones send one stream of items to two
 * channels, a plain memory channel as the reference and one that gathers blocks, and expect both
 * to agree. A blocked channel has to be flushed before its `pending` is read, because bytes still
 * in the block are not there yet. The file and console tests read the written file back from a
 * folder of their own. The console ones first point standard output at that file and must put it
 * back before they state what they expect.
 */
#include "text/text_channel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "text/console.h"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
// Set where `dup`, `dup2` and `fileno` are at hand. The console tests at the end redirect standard
// output through them and are built only with this macro.
#define STORMSEWER_POSIX_TESTS 1
#endif

namespace stormsewer {
namespace {

// One item on a channel: a text (or the empty item) and its separator.
struct Item {
    // Not owned. The zone cases point into local strings through `c_str()`, so those strings must
    // live as long as the cases. Null is not the same as "": null goes to `write_separator`, an
    // empty text to `write_text`.
    const char* text;  // nullptr: the empty item
    Separator separator;
};

// One row of the zone table: items written in order to a fresh channel, then the bytes and the
// column they must give.
struct ZoneCase {
    // Shown when the case fails. The positions in these names count from 1 while columns count
    // from 0, so position 15 is column 14.
    const char* name;
    int width;  // 0: the report, 80: an 80-column console
    std::vector<Item> items;
    // The whole output, with zone blanks and line ends spelled out, so one blank too many or too
    // few fails the case.
    std::string expected;
    // The characters on the current line once the last separator is out, 0 straight after a line
    // end.
    int column_after;
};

// `count` must not be negative: the cast would turn it into a huge size and the string could not
// be made.
std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// A zone separator writes at least one blank. After 13 characters the next zone starts at position
// 15, one blank away. After 14 that position is already taken, so 14 blanks lead to position 29.
// With a width, a target past `width - ZONE_WIDTH` becomes a line end instead.
TEST(PrintZones, MoveToTheNextZoneOrEndTheConsoleLine) {
    const std::string text13(13, 'a');
    const std::string text14(14, 'b');
    const std::string text55(55, 'c');
    const std::string text56(56, 'd');
    const std::string text60(60, 'e');
    const Item empty_zone{nullptr, Separator::zone};
    const Item next{"X", Separator::stay};
    // At width 80 the last target allowed is 80 - 14 = 66. From column 55 the target is 57 and one
    // blank is written. From column 56 it is 71, so the line ends, while the report without a
    // width writes 14 blanks from the same column.
    const std::vector<ZoneCase> cases = {
        {"empty zone at line start", 0, {empty_zone}, blanks(14), 14},
        {"two empty zones", 0, {empty_zone, empty_zone}, blanks(28), 28},
        {"13 characters then zone: next item at position 15",
         0,
         {{text13.c_str(), Separator::zone}, next},
         text13 + blanks(1) + "X",
         15},
        {"14 characters then zone: a whole zone, next item at position 29",
         0,
         {{text14.c_str(), Separator::zone}, next},
         text14 + blanks(14) + "X",
         29},
        {"report: column 60 moves to position 71",
         0,
         {{text60.c_str(), Separator::zone}, next},
         text60 + blanks(10) + "X",
         71},
        {"console: column 60 ends the line",
         80,
         {{text60.c_str(), Separator::zone}, next},
         text60 + "\r\nX",
         1},
        {"console: column 55 still reaches position 57",
         80,
         {{text55.c_str(), Separator::zone}},
         text55 + blanks(1),
         56},
        {"console: column 56 ends the line",
         80,
         {{text56.c_str(), Separator::zone}},
         text56 + "\r\n",
         0},
        {"report: column 56 moves to position 71",
         0,
         {{text56.c_str(), Separator::zone}},
         text56 + blanks(14),
         70},
        {"zones after a line end start again at position 1",
         0,
         {{"ab", Separator::end}, {"c", Separator::zone}, {"d", Separator::end}},
         "ab\r\nc" + blanks(13) + "d\r\n",
         0},
    };
    // Each case on a channel that takes every item on its own, and on ones
    // that gather blocks as the report and the console do: roomy, and so
    // small that items and separators fall across block ends.
    for (const ZoneCase& c : cases) {
        // Size 0 is this loop's own mark for a channel without a block and is never passed to
        // `memory_channel_in_blocks`. With 1 or 17 bytes the texts of 55 to 60 characters must be
        // split over several blocks.
        for (const std::size_t block : {std::size_t{0}, std::size_t{1}, std::size_t{17},
                                        std::size_t{40}, std::size_t{4096}}) {
            TextChannel channel =
                block == 0 ? memory_channel(c.width) : memory_channel_in_blocks(c.width, block);
            for (const Item& item : c.items) {
                if (item.text == nullptr) {
                    write_separator(channel, item.separator);
                } else {
                    write_text(channel, item.text, item.separator);
                }
            }
            // Brings the bytes still in the block into `pending`. Without it a case that fits in
            // 4096 bytes would compare against an empty string.
            flush_channel(channel);
            EXPECT_EQ(channel.pending, c.expected) << c.name << ", block " << block;
            EXPECT_EQ(channel.column, c.column_after) << c.name << ", block " << block;
        }
    }
}

// Both channels take the same items in the same order from the same column, so they may differ
// only through the block. The columns are compared after each item, the bytes once at the end,
// when the flush has emptied the block.
TEST(TextChannel, ABlockOfAnySizeHoldsTheSameBytesAndColumnsAsSingleItems) {
    // Texts with and without line breaks, literals, numbers, empty items,
    // each with any separator, on a console width and without one.
    const std::vector<std::string> texts = {"",
                                            " ",
                                            "  ",
                                            "KS=",
                                            "ab\r\ncd",
                                            "line\n",
                                            "\r",
                                            std::string(15, 'z'),
                                            std::string(70, 'w'),
                                            "Line from "};
    const Separator separators[] = {Separator::stay, Separator::end, Separator::zone};
    // A fixed start makes each run draw the same items, so the item number in a failure message
    // points to the same item next time.
    std::uint64_t state = 12345;
    // A linear congruential generator: the product wraps at 64 bits, which is well defined for
    // unsigned numbers. The shift drops the low bits, which repeat after short periods in such a
    // generator. Calls depend on their order, so adding or moving one changes every item after it.
    const auto draw = [&state](std::uint64_t bound) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return (state >> 33) % bound;
    };
    for (const int width : {0, 80}) {
        for (const std::size_t block : {std::size_t{1}, std::size_t{16}, std::size_t{17},
                                        std::size_t{18}, std::size_t{33}, std::size_t{1000}}) {
            // The reference. It has no block, so its `pending` is complete after each item and
            // needs no flush.
            TextChannel single = memory_channel(width);
            TextChannel blocked = memory_channel_in_blocks(width, block);
            for (int n = 0; n < 3000; ++n) {
                const Separator separator = separators[draw(3)];
                switch (draw(5)) {
                    case 0: {
                        const std::string& text = texts[draw(texts.size())];
                        write_text(single, text, separator);
                        write_text(blocked, text, separator);
                        break;
                    }
                    case 1:
                        write_separator(single, separator);
                        write_separator(blocked, separator);
                        break;
                    case 2: {
                        // Division by 7 gives values from 0 to about 14285.7, most of them with a
                        // fraction, so the number texts differ in length and reach the block ends
                        // at varying places.
                        const float value = static_cast<float>(draw(100000)) / 7.0f;
                        write_single(single, value, separator);
                        write_single(blocked, value, separator);
                        break;
                    }
                    // The reference takes the literal through `write_text`, which must allow for
                    // line breaks, so the unscanned way is held against the general one and not
                    // against itself.
                    case 4: {
                        // A literal, written unscanned, against the same text.
                        const UnbrokenText literals[] = {"", " ", "KS=", "  Line from ",
                                                         "0123456789abcdefg"};
                        const UnbrokenText literal = literals[draw(std::size(literals))];
                        write_text(single, literal.view(), separator);
                        write_literal(blocked, literal, separator);
                        break;
                    }
                    // Reached by a draw of 3. The conversion to 16 bits wraps, so 65535 becomes -1
                    // and 40000 becomes -25536, and the 65536 draws cover the whole range of the
                    // type.
                    default: {
                        const auto value = static_cast<std::int16_t>(draw(65536));
                        write_int16(single, value, separator);
                        write_int16(blocked, value, separator);
                        break;
                    }
                }
                // Stops at the first item that differs, since each later column follows from this
                // one and would only repeat the failure.
                ASSERT_EQ(blocked.column, single.column)
                    << "item " << n << ", width " << width << ", block " << block;
            }
            flush_channel(blocked);
            EXPECT_EQ(blocked.pending, single.pending) << "width " << width << ", block " << block;
        }
    }
}

// The item writer against the ordinary ways on a channel without a block,
// item by item: texts with and without line breaks and longer than its
// quick copies, literals, singles of every kind (the library's among them)
// and whole numbers, with any separator; on widths that wrap the column and
// end lines early, from many columns, on blocks so small that items fall
// across them and so large that every item goes straight in. Writers end
// after runs of any length, and the standalone writers take turns with them.
TEST(ItemWriter, WritesTheBytesAndColumnsOfTheOrdinaryWays) {
    // The lengths stand around `SHORT_TEXT`: 16 characters can still take the quick copy, 17
    // cannot unless the item ends its line. The breaks sit at the first byte, in the middle and at
    // the eighth byte, the last of an eight-byte word.
    const std::vector<std::string> texts = {"",
                                            " ",
                                            "L7",
                                            "KS=",
                                            "ab\r\ncd",
                                            "line\n",
                                            "\r",
                                            "1234567\n9",
                                            std::string(16, 'z'),
                                            "\n" + std::string(15, 'q'),
                                            std::string(17, 'y'),
                                            std::string(70, 'w') + "\r\n" + "v"};
    // Each literal is checked while compiling, so one with a line break would not build. Unlike
    // texts, literals have no length limit on the quick way: the 20 characters of the last one go
    // straight in when the block has room.
    const UnbrokenText literals[] = {
        "", " ", "  ", "    ", "  Line from ", "_______________", "0123456789abcdefghij"};
    // Zeros of both signs, values around seven and eight digits, very small and very large ones,
    // and those that are no finite number. When `QuickSingle::write` gives 0 for a value,
    // `put_single` leaves the place unmoved and the item goes through `single_in_full`. 9999999.5f
    // is held as 10000000, because floats from 2^23 up have no fraction.
    const float specials[] = {0.0f,
                              -0.0f,
                              1.0f,
                              -2.25f,
                              0.1f,
                              1234567.0f,
                              12345678.0f,
                              9999999.5f,
                              1e-5f,
                              3.0e-12f,
                              1e15f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::max()};
    const Separator separators[] = {Separator::stay, Separator::end, Separator::zone};
    std::uint64_t state = 424242;
    const auto draw = [&state](std::uint64_t bound) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return (state >> 33) % bound;
    };
    // A zone can write blanks only if its target, at least 15, is not past `width - 14`. So on
    // widths 1 to 28 every zone separator ends the line, and 29 is the first width where one from
    // columns 0 to 13 still moves on.
    for (const int width : {0, 1, 13, 14, 15, 28, 29, 40, 80, 132}) {
        // A quick item needs more room than its length plus 16. An empty block of 17 bytes
        // therefore takes only an empty text directly, and one of 33 just takes a text of 16. With
        // 1 byte everything goes the ordinary way.
        for (const std::size_t block :
             {std::size_t{1}, std::size_t{17}, std::size_t{33}, std::size_t{48}, std::size_t{49},
              std::size_t{50}, std::size_t{64}, std::size_t{100}, std::size_t{4096}}) {
            TextChannel exact = memory_channel(width);
            TextChannel blocked = memory_channel_in_blocks(width, block);
            const int columns = width == 0 ? 150 : width;
            // Both start at the same drawn column, kept below the width because `column_after`
            // leaves no column at or past it. Without a width the start is anywhere from 0 to 149.
            exact.column = blocked.column = static_cast<int>(draw(columns));
            for (int run = 0; run < 300; ++run) {
                // While a writer lives nothing else writes on its channel.
                const bool standalone = draw(4) == 0;
                // An optional, so that a run can do without a writer. `emplace` builds it in
                // place, as a writer cannot be copied. It ends with the loop body, and only then
                // do its position and column go back to `blocked`.
                std::optional<ItemWriter> writer;
                if (!standalone) writer.emplace(blocked);
                ItemWriter* const items = standalone ? nullptr : &*writer;
                // From 0 to 11 items. A run of none makes a writer and ends it at once, which must
                // leave the channel as it was.
                const std::uint64_t count = draw(12);
                for (std::uint64_t n = 0; n < count; ++n) {
                    const Separator separator = separators[draw(3)];
                    switch (draw(4)) {
                        case 0: {
                            const std::string& text = texts[draw(texts.size())];
                            write_text(exact, text, separator);
                            if (standalone) {
                                write_text(blocked, text, separator);
                            } else {
                                items->text(text, separator);
                            }
                            break;
                        }
                        case 1: {
                            const UnbrokenText literal = literals[draw(std::size(literals))];
                            write_text(exact, literal.view(), separator);
                            if (standalone) {
                                write_literal(blocked, literal, separator);
                            } else {
                                items->literal(literal, separator);
                            }
                            break;
                        }
                        case 2: {
                            // Any bit pattern, a value of ordinary size, or a special one.
                            float value = std::bit_cast<float>(
                                static_cast<std::uint32_t>(draw(std::uint64_t{1} << 32)));
                            // Later lines override earlier ones: about one value in five comes
                            // from `specials`, and about a third of the rest is of ordinary size,
                            // from 0 to about 2006.
                            if (draw(3) == 0) value = static_cast<float>(draw(2000000)) / 997.0f;
                            if (draw(5) == 0) value = specials[draw(std::size(specials))];
                            write_single(exact, value, separator);
                            if (standalone) {
                                write_single(blocked, value, separator);
                            } else {
                                items->single(value, separator);
                            }
                            break;
                        }
                        default: {
                            const auto value = static_cast<std::int16_t>(draw(65536));
                            write_int16(exact, value, separator);
                            if (standalone) {
                                write_int16(blocked, value, separator);
                            } else {
                                items->int16(value, separator);
                            }
                            break;
                        }
                    }
                }
                // Checked only without a writer. A living writer keeps the column in its own
                // place, so `blocked.column` would still be the one from before the run. What
                // writers leave shows in the next standalone run and in the checks after the loop.
                if (standalone) {
                    ASSERT_EQ(blocked.column, exact.column)
                        << "run " << run << ", width " << width << ", block " << block;
                }
            }
            flush_channel(blocked);
            EXPECT_EQ(blocked.pending, exact.pending) << "width " << width << ", block " << block;
            EXPECT_EQ(blocked.column, exact.column) << "width " << width << ", block " << block;
        }
    }
}

// Rows through an ItemWriter against the ordinary ways item by item: texts, literals,
// singles (the library's among them) and whole numbers with any separator,
// from many columns, on channels with and without a width and on blocks that
// items fall across or that take every row whole.
TEST(ItemWriter, RowsWriteTheBytesAndColumnsOfTheOrdinaryWays) {
    const std::string texts[] = {"", "L7", "ab\r\ncd", std::string(16, 'z'), std::string(17, 'y')};
    const UnbrokenText literals[] = {"", " ", "   ", "For the line from "};
    const float singles[] = {0.0f,       -0.0f,      72.0f,
                             0.00015f,   6516.079f,  -2.25f,
                             1e-5f,      1234567.0f, 1.234568e7f,
                             9999999.5f, 3.0e-12f,   std::numeric_limits<float>::infinity()};
    const Separator separators[] = {Separator::stay, Separator::end, Separator::zone};
    std::uint64_t state = 2026;
    const auto draw = [&state](std::uint64_t bound) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return (state >> 33) % bound;
    };
    for (const int width : {0, 14, 29, 80}) {
        for (const std::size_t block : {std::size_t{17}, std::size_t{64}, std::size_t{4096}}) {
            TextChannel exact = memory_channel(width);
            TextChannel blocked = memory_channel_in_blocks(width, block);
            exact.column = blocked.column = static_cast<int>(draw(width == 0 ? 150 : width));
            for (int run = 0; run < 200; ++run) {
                {
                    ItemWriter items(blocked);
                    // Up to nine items, with zero among the draws, so an empty row is covered too.
                    for (std::uint64_t n = draw(10); n > 0; --n) {
                        const Separator separator = separators[draw(3)];
                        switch (draw(4)) {
                            case 0: {
                                const std::string& text = texts[draw(std::size(texts))];
                                items.text(text, separator);
                                write_text(exact, text, separator);
                                break;
                            }
                            case 1: {
                                const UnbrokenText literal = literals[draw(std::size(literals))];
                                items.literal(literal, separator);
                                write_text(exact, literal.view(), separator);
                                break;
                            }
                            case 2: {
                                const float value = singles[draw(std::size(singles))];
                                items.single(value, separator);
                                write_single(exact, value, separator);
                                break;
                            }
                            default: {
                                const auto value = static_cast<std::int16_t>(draw(65536));
                                items.int16(value, separator);
                                write_int16(exact, value, separator);
                                break;
                            }
                        }
                    }
                }
                // The inner block has ended the writer, which has given its column back, so the
                // two can be compared here.
                ASSERT_EQ(blocked.column, exact.column)
                    << "run " << run << ", width " << width << ", block " << block;
            }
            flush_channel(blocked);
            EXPECT_EQ(blocked.pending, exact.pending) << "width " << width << ", block " << block;
        }
    }
}

// `place_of` gives an empty place for a channel that is not open. Its room is 0, so each quick way
// refuses and the item goes the ordinary way, which drops it. The null limit also keeps the
// destructor from settling, so the column stays at the 4 of "kept".
TEST(ItemWriter, OnAChannelThatIsNotOpenWritesNothing) {
    TextChannel closed = memory_channel_in_blocks(0, 256);
    write_text(closed, "kept", Separator::stay);
    close_channel(closed);
    {
        // In a scope of its own, so that the checks below also cover what the writer's end does to
        // the channel.
        ItemWriter items(closed);
        items.literal("lost", Separator::zone);
        items.text("too", Separator::end);
        items.single(1.5f, Separator::zone);
        items.int16(7, Separator::stay);
    }
    EXPECT_FALSE(closed.is_open());
    EXPECT_EQ(closed.pending, "kept");
    EXPECT_EQ(closed.column, 4);
}

// A fixed run against its items written one by one, from every column, on
// widths that wrap the column and end lines early or never, on channels with
// no block and with blocks so small that a run falls across many. One run
// object goes from each beginning to the next, so its kept bytes are found
// again, replaced and made anew; each beginning is written twice, the second
// time from what the first left.
TEST(FixedTexts, WriteTheBytesAndColumnsOfTheirItemsOneByOne) {
    // Must outlive `runs`, whose items only view it. Its 90 characters wrap on each width below:
    // from column 0 on width 80 they leave column 10.
    const std::string wide(90, 'w');
    const struct {
        const char* name;
        std::vector<FixedText> items;
    } runs[] = {
        {"zoned heading and unit lines",
         {{"  L", Separator::zone},
          {"S aff.", Separator::zone},
          {"PHI tot.", Separator::zone},
          {"    Kc", Separator::end},
          {"  m", Separator::zone},
          {"   -", Separator::zone},
          {"     -", Separator::end}}},
        {"the first item ends its line",
         {{" m/s", Separator::end},
          {" ", Separator::end},
          {"    VO", Separator::zone},
          {" A'", Separator::stay},
          {"m^3", Separator::stay},
          {"     -", Separator::end}}},
        {"the run ends within a line",
         {{" ", Separator::end}, {"For line from ", Separator::stay}}},
        {"texts with line breaks",
         {{"ab\r\ncd", Separator::zone},
          {"x\n", Separator::stay},
          {"\r", Separator::zone},
          {"tail", Separator::stay}}},
        {"empty texts",
         {{"", Separator::zone},
          {"", Separator::stay},
          {"", Separator::zone},
          {"", Separator::end}}},
        {"texts wider than the console",
         {{wide, Separator::stay}, {"q", Separator::zone}, {wide, Separator::zone}}},
        {"one item", {{"only", Separator::zone}}},
        {"no item", {}},
    };
    for (const auto& run : runs) {
        // One object serves all widths and blocks, so `begins_at` has to tell widths apart. "only"
        // with a zone from column 30 ends the line on width 40 (target 43, limit 26), but writes 8
        // blanks on width 80. Bytes kept for one would be wrong for the other.
        FixedTexts fixed(run.items);
        for (const int width : {0, 1, 14, 15, 29, 40, 80}) {
            for (const std::size_t block :
                 {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                  std::size_t{16}, std::size_t{17}, std::size_t{64}, std::size_t{4096}}) {
                TextChannel by_run =
                    block == 0 ? memory_channel(width) : memory_channel_in_blocks(width, block);
                TextChannel by_items = memory_channel(width);
                // With a width these are all the columns a channel can stand at. Without one, 0 to
                // 99 spans more than seven zones.
                const int columns = width == 0 ? 100 : width;
                for (int column = 0; column < columns; ++column) {
                    // Sets the column by hand without writing anything, so each beginning is
                    // reached whatever the run before it left.
                    by_run.column = by_items.column = column;
                    // Only four beginnings are kept, so stepping through the columns pushes old
                    // ones out. A run that ends its line starts its second time from column 0 at
                    // every step, so that beginning keeps coming back.
                    for (int time = 0; time < 2; ++time) {
                        write_fixed_texts(by_run, fixed);
                        for (const FixedText& item : run.items) {
                            write_text(by_items, item.text, item.separator);
                        }
                        ASSERT_EQ(by_run.column, by_items.column)
                            << run.name << ", width " << width << ", block " << block << ", column "
                            << column << ", time " << time;
                    }
                }
                flush_channel(by_run);
                EXPECT_EQ(by_run.pending, by_items.pending)
                    << run.name << ", width " << width << ", block " << block;
            }
        }
    }
}

// The run is first written where nothing can be. The column must stay at 4, and what was dropped
// must not spoil the later write on an open channel.
TEST(FixedTexts, AChannelThatIsNotOpenDropsTheRun) {
    constexpr FixedText items[] = {{"lost", Separator::zone}, {"too", Separator::end}};
    FixedTexts fixed(items);
    TextChannel closed = memory_channel();
    write_text(closed, "kept", Separator::stay);
    close_channel(closed);
    write_fixed_texts(closed, fixed);
    EXPECT_EQ(closed.pending, "kept");
    EXPECT_EQ(closed.column, 4);

    // The run is then written in full where it can be.
    TextChannel open = memory_channel();
    // "lost" leaves column 4, the zone adds 10 blanks up to column 14, and "too" starts at
    // position 15.
    write_fixed_texts(open, fixed);
    EXPECT_EQ(open.pending, "lost          too\r\n");
}

// Numbers bring blanks of their own: the single 80 has one ahead, the whole number one on each
// side, and -2.25 has its sign where the blank would be. The widened 0.1f shows the digits a float
// really holds and takes 19 characters.
TEST(TextChannel, ItemsAndSeparatorsBuildOneLine) {
    TextChannel report = memory_channel();
    write_text(report, "KS=", Separator::stay);
    write_single(report, 80.0f, Separator::stay);
    write_text(report, " m^(1/3)/s", Separator::end);
    write_text(report, "kind", Separator::stay);
    write_int16(report, 2, Separator::end);
    write_double(report, static_cast<double>(0.1f), Separator::zone);
    write_single(report, -2.25f, Separator::end);
    EXPECT_EQ(report.pending,
              "KS= 80 m^(1/3)/s\r\n"
              "kind 2 \r\n"
              " 0.1000000014901161         -2.25\r\n");  // column 19: 9 blanks to position 29
    EXPECT_EQ(report.column, 0);
}

TEST(TextChannel, ColumnCountsBytesSinceTheLastLineBreak) {
    const struct {
        const char* text;
        int column;
    } cases[] = {
        {"abc", 8},     {"ab\r\ncde", 3},   {"abc\n", 0},
        {"abc\rde", 2}, {"x\r\n\r\nyz", 2}, {"m\xc2\xb3", 8},  // columns count bytes: "m³" is three
    };
    for (const auto& c : cases) {
        TextChannel channel = memory_channel();
        // Starts the line at column 5, so that a text without a break must add to it (5 + 3 = 8)
        // and one with a break must forget it.
        write_text(channel, "12345", Separator::stay);
        write_text(channel, c.text, Separator::stay);
        EXPECT_EQ(channel.column, c.column) << c.text;
    }
}

// The column looks for a line break eight bytes at a time, and in a block in
// the words that copy the text: a break in any place of texts of every length
// up to three words, and bytes that differ from CR and LF by one bit, must
// all count as they do one by one, with and without a block.
TEST(TextChannel, ALineBreakIsFoundInAnyPlaceOfATextOfAnyLength) {
    for (const std::size_t block : {std::size_t{0}, std::size_t{4096}}) {
        const auto channel_of = [block] {
            return block == 0 ? memory_channel() : memory_channel_in_blocks(0, block);
        };
        // Up to 24 bytes, three words of eight, with the break at each place in turn. Only the
        // bytes behind it count: length 24 with the break at 5 leaves column 18.
        for (std::size_t length = 1; length <= 24; ++length) {
            for (std::size_t place = 0; place < length; ++place) {
                for (const char breaking : {'\r', '\n'}) {
                    std::string text(length, '\x0c');  // next to CR and LF, no break
                    text[place] = breaking;
                    TextChannel channel = channel_of();
                    write_text(channel, "12345", Separator::stay);
                    write_text(channel, text, Separator::stay);
                    EXPECT_EQ(channel.column, static_cast<int>(length - place - 1))
                        << "length " << length << ", break at " << place << ", block " << block;
                }
            }
            // Each of these is one bit away from CR (0x0d) or LF (0x0a), for example 0x0c and 0x8d
            // from CR, 0x0b and 0x2a from LF. A search that compares words loosely would take one
            // of them for a break and set the column back.
            for (const char near : {'\x0b', '\x0c', '\x0e', '\x09', '\x8d', '\x8a', '\x2a'}) {
                TextChannel channel = channel_of();
                write_text(channel, std::string(length, near), Separator::zone);
                write_text(channel, std::string(length, near), Separator::stay);
                // The first text and its zone end at the next multiple of 14: length 13 gives 14,
                // lengths 14 to 24 give 28. The second text adds its own length, so 24 ends at
                // column 52.
                const int zone_end = ZONE_WIDTH * (static_cast<int>(length) / ZONE_WIDTH + 1);
                EXPECT_EQ(channel.column, zone_end + static_cast<int>(length))
                    << "length " << length << ", byte " << int{near} << ", block " << block;
            }
        }
    }
}

// 90 characters on width 80 leave 90 - 80 = 10. Another 70 reach exactly 80, which counts as
// column 0 of the next line and not as column 80.
TEST(TextChannel, ConsoleColumnWrapsAtTheConsoleWidth) {
    TextChannel console = memory_channel(80);
    write_text(console, std::string(90, 'w'), Separator::stay);
    EXPECT_EQ(console.column, 10);
    write_text(console, std::string(70, 'w'), Separator::stay);
    EXPECT_EQ(console.column, 0);

    // The report has no width: its column only grows.
    TextChannel report = memory_channel();
    write_text(report, std::string(90, 'w'), Separator::stay);
    EXPECT_EQ(report.column, 90);
}

// A memory channel is no terminal, so no clear sequence may appear among its bytes.
TEST(TextChannel, ClearingTheScreenOfAMemoryChannelOnlyResetsTheColumn) {
    TextChannel channel = memory_channel(80);
    write_text(channel, "prompt", Separator::stay);
    clear_screen(channel);
    EXPECT_EQ(channel.pending, "prompt");
    EXPECT_EQ(channel.column, 0);
}

// Covers a channel never opened and one closed again. Neither takes bytes, and the first does not
// move its column either, although "lost" and its zone would have led to 14.
TEST(TextChannel, AChannelThatIsNotOpenDropsEverything) {
    TextChannel channel;
    write_text(channel, "lost", Separator::zone);
    write_double(channel, 1.5, Separator::end);
    EXPECT_FALSE(channel.is_open());
    EXPECT_TRUE(channel.pending.empty());
    EXPECT_EQ(channel.column, 0);

    TextChannel closed = memory_channel();
    write_text(closed, "kept", Separator::stay);
    close_channel(closed);
    write_text(closed, "after", Separator::end);
    EXPECT_FALSE(closed.is_open());
    EXPECT_EQ(closed.pending, "kept");
}

// Gives each test an empty folder and the path of a report in it, not yet created. The folder
// carries the test's name, so different tests do not meet in it.
class FileChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("stormsewer_text_channel_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a broken-off earlier run may have left. A folder that does not exist is no
        // error here.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        path = (folder / "report.txt").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Opened as binary so that CR LF comes back as written on every platform. A file that cannot
    // be opened reads as empty, so an empty result alone does not prove that the file exists.
    std::string file_bytes() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder;
    std::string path;
};

TEST_F(FileChannelTest, WritesBytesUnchangedAndEmptiesAnExistingFile) {
    {
        // The inner scope closes this file before the channel opens the same name. Its 51 bytes
        // are more than the 35 of the new report, so writing over it without emptying it would
        // leave a tail.
        std::ofstream old(path, std::ios::binary);
        old << "an older and much longer report that must disappear";
    }
    TextChannel report;
    open_output(report, path);
    ASSERT_TRUE(report.is_open());
    EXPECT_EQ(report.width, 0);
    write_text(report, "line one", Separator::end);
    write_text(report, "two\nthree", Separator::zone);
    write_single(report, 3.94f, Separator::end);
    close_channel(report);
    EXPECT_FALSE(report.is_open());
    EXPECT_EQ(file_bytes(), "line one\r\ntwo\nthree          3.94\r\n");
}

TEST_F(FileChannelTest, LongReportsReachTheFileWholeInOrder) {
    std::string expected;
    TextChannel report;
    open_output(report, path);
    // The rows come to 428,890 bytes. One full block of 262,144 goes out on the way and the other
    // 166,746 wait for the close, which is what the two size checks below rely on.
    for (int row = 0; row < 40000; ++row) {
        std::string text = "row " + std::to_string(row);
        write_text(report, text, Separator::end);
        expected += text + "\r\n";
    }
    // More than one block has gone to disk before the close, in whole blocks.
    const std::size_t before_close = file_bytes().size();
    EXPECT_GE(before_close, OUTPUT_BLOCK_SIZE);
    EXPECT_LT(before_close, expected.size());
    close_channel(report);
    EXPECT_EQ(file_bytes(), expected);
}

// The second write must add to the file after a flush, neither starting it again nor handing the
// first line on twice.
TEST_F(FileChannelTest, FlushPutsEverythingWrittenOnDisk) {
    TextChannel report;
    open_output(report, path);
    write_text(report, "before the question", Separator::end);
    flush_channel(report);
    EXPECT_EQ(file_bytes(), "before the question\r\n");
    write_text(report, "after", Separator::stay);
    close_channel(report);
    EXPECT_EQ(file_bytes(), "before the question\r\nafter");
}

// `open_output` creates the file but not the folder above it. The failure is told by the channel
// staying not open, and from then on writes and the close have no effect.
TEST_F(FileChannelTest, AFileThatCannotBeCreatedLeavesTheChannelNotOpen) {
    TextChannel report;
    open_output(report, (folder / "missing_folder" / "report.txt").string());
    EXPECT_FALSE(report.is_open());
    write_text(report, "dropped", Separator::end);
    EXPECT_EQ(report.column, 0);
    close_channel(report);  // does nothing, and does not fail
    EXPECT_FALSE(std::filesystem::exists(folder / "missing_folder"));
}

#ifdef STORMSEWER_POSIX_TESTS
// Standard output sent to a file for the time of one test.
class ConsoleChannelTest : public FileChannelTest {
protected:
    // The base must run first, since it makes the folder and `path` that the capture file needs.
    void SetUp() override {
        FileChannelTest::SetUp();
        // Sends what the test program has already printed to the real output. Left in the buffer,
        // it would end up in the captured file.
        std::fflush(stdout);
        saved = ::dup(STDOUT_FILENO);
        std::FILE* capture = std::fopen(path.c_str(), "wb");
        ::dup2(::fileno(capture), STDOUT_FILENO);
        // Closes only the capture's own descriptor. Standard output holds a second one to the same
        // file, so the file stays open for the channel.
        std::fclose(capture);
    }
    // Standard output goes back before the folder is removed, as until then it still holds a file
    // open there. This also covers a test that ended before its own `restore`.
    void TearDown() override {
        restore();
        FileChannelTest::TearDown();
    }
    // May be called twice, by the test and by `TearDown`: the first call sets `saved` to -1 and
    // the second then returns at once.
    void restore() {
        if (saved < 0) return;
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        saved = -1;
    }
    // The descriptor of the real standard output while it is redirected, -1 when there is nothing
    // to put back.
    int saved = -1;
};

TEST_F(ConsoleChannelTest, OutputWaitsForTheFlushAndNeedsNoClearSequenceOffATerminal) {
    // Made after the redirection, because the channel learns its width and whether it has a
    // terminal only once, here.
    TextChannel console = console_channel();
    bool is_console = console.destination == TextChannel::Destination::console;
    int width = console.width;
    write_text(console, "Fix speed [m/s] = ", Separator::stay);
    std::string before_flush = file_bytes();
    flush_channel(console);
    std::string after_flush = file_bytes();
    write_text(console, "more", Separator::stay);
    clear_screen(console);
    int column_after_clear = console.column;
    std::string after_clear = file_bytes();
    flush_channel(console);
    std::string after_second_flush = file_bytes();
    // The results were gathered in variables so that standard output can be put back first. A
    // failing expectation prints there, and its message would otherwise go into the captured file.
    restore();

    EXPECT_TRUE(is_console);
    EXPECT_EQ(width, 80);  // standard output is a file, not a terminal
    EXPECT_EQ(before_flush, "");
    EXPECT_EQ(after_flush, "Fix speed [m/s] = ");
    // Clearing is no reason to write: "more" waits for the next flush, and a
    // file gets no clear sequence.
    EXPECT_EQ(after_clear, "Fix speed [m/s] = ");
    EXPECT_EQ(after_second_flush, "Fix speed [m/s] = more");
    EXPECT_EQ(column_after_clear, 0);
}

TEST_F(ConsoleChannelTest, ALongStretchWithoutFlushIsShownOnTheWay) {
    TextChannel console = console_channel();
    const std::string row(100, 'r');
    const int rows = 3000;  // about 300 kB, more than one block
    // Each row is 100 characters and a line end, 102 bytes, so 3000 rows make 306,000. One block
    // of 262,144 is shown without a flush and the last 43,856 bytes need it.
    for (int i = 0; i < rows; ++i) write_text(console, row, Separator::end);
    std::size_t shown_before_flush = file_bytes().size();
    flush_channel(console);
    std::size_t shown_after_flush = file_bytes().size();
    restore();

    EXPECT_GE(shown_before_flush, OUTPUT_BLOCK_SIZE);
    // Fails if the channel hands each row on at once: some bytes must still be waiting. The
    // unsigned 102 keeps the comparison with a size unsigned on both sides.
    EXPECT_LT(shown_before_flush, rows * 102u);
    EXPECT_EQ(shown_after_flush, rows * 102u);
}
#endif

}  // namespace
}  // namespace stormsewer
