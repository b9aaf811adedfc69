#include "report/summary_rows_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "report/final_summary.h"
#include "text/text_channel.h"

#include "support/generated_system.h"

namespace stormsewer {
namespace {

// A design as the run makes it: every record first, each line's result set
// when the line is done, in order.
struct Design {
    LineStorage storage;
    std::vector<LineResult> results;  // what each line ends with
};

Design design_of(std::size_t lines) {
    Design design;
    design.storage = testing_support::generated_system(lines);
    design.results.assign(design.storage.results.begin(), design.storage.results.end());
    // Values the quick rows leave to the mask cursor: too wide for their
    // fields, not numbers, a negative zero.
    for (std::size_t k = 0; k < lines; k += 7) {
        LineResult& odd = design.results[k];
        switch ((k / 7) % 4) {
            case 0: odd.flow_ls = 1e30f; break;
            case 1: odd.speed_ms = std::numeric_limits<float>::quiet_NaN(); break;
            case 2: odd.slope = -0.0f; break;
            default: odd.total_surface_ha = 123456789.0f; break;
        }
    }
    for (LineResult& result : design.storage.results) result = LineResult{};
    return design;
}

struct TwoChannels {
    TextChannel report = memory_channel_in_blocks(0, 4096);
    TextChannel console = memory_channel_in_blocks(80, 1000);
};

// The rows written the ordinary way, after the whole design.
TwoChannels written_at_the_end(const Design& design) {
    LineStorage storage = design.storage;
    for (std::size_t k = 1; k <= storage.size(); ++k) storage.result(k) = design.results[k - 1];
    TwoChannels channels;
    write_summary_rows(channels.report, channels.console, storage);
    flush_channel(channels.report);
    flush_channel(channels.console);
    return channels;
}

struct AheadCase {
    const char* name;
    std::size_t lines;
    // Lines done between two pauses of the design (0: none): the thread
    // then catches up and sleeps, or trails the design.
    std::size_t pause_every;
    // Whether the room for rows made ahead holds every row.
    bool room_for_all;
};

class RowsMadeAhead : public ::testing::TestWithParam<AheadCase> {};

// Made beside the design and copied out at the end, then the rest the
// ordinary way: the same bytes on both channels as all of them made at the
// end, for a few lines, for more lines than the room made ahead holds, with
// the design quicker or slower than the thread.
TEST_P(RowsMadeAhead, AreTheRowsMadeAtTheEnd) {
    const AheadCase& c = GetParam();
    Design design = design_of(c.lines);
    const TwoChannels expected = written_at_the_end(design);

    TwoChannels channels;
    std::size_t made = 0;
    {
        SummaryRowsAhead ahead;
        ASSERT_TRUE(ahead.start(design.storage));
        EXPECT_FALSE(ahead.start(design.storage)) << "one thread only";
        for (std::size_t k = 1; k <= c.lines; ++k) {
            design.storage.result(k) = design.results[k - 1];
            ahead.line_done(k);
            if (c.pause_every != 0 && k % c.pause_every == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        }
        made = ahead.write_rows(channels.report, channels.console, c.lines);
        write_summary_rows(channels.report, channels.console, design.storage, made + 1);
    }
    flush_channel(channels.report);
    flush_channel(channels.console);

    EXPECT_GT(made, 0u);
    EXPECT_EQ(made == c.lines, c.room_for_all) << made;
    EXPECT_EQ(channels.report.pending, expected.report.pending);
    EXPECT_EQ(channels.console.pending, expected.console.pending);
    EXPECT_EQ(channels.console.column, expected.console.column);
}

const AheadCase AHEAD_CASES[] = {
    {"few_lines", 40, 0, true},
    {"design_pausing", 3000, 500, true},
    {"more_than_the_room_ahead", 40000, 0, false},
    {"more_than_the_room_pausing", 40000, 10000, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, RowsMadeAhead, ::testing::ValuesIn(AHEAD_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// A run that stops before its summary leaves the thread to end with it; one
// never started makes nothing, and the ordinary way writes every row.
TEST(RowsMadeAheadStopped, EndWithTheRunOrAreNoneAtAll) {
    Design design = design_of(500);
    {
        SummaryRowsAhead ahead;
        ASSERT_TRUE(ahead.start(design.storage));
        for (std::size_t k = 1; k <= 200; ++k) {
            design.storage.result(k) = design.results[k - 1];
            ahead.line_done(k);
        }
    }  // stopped at line 201: nothing hangs, nothing is written
    SummaryRowsAhead never_started;
    TwoChannels channels;
    EXPECT_EQ(never_started.write_rows(channels.report, channels.console, 500), 0u);
    flush_channel(channels.report);
    EXPECT_EQ(channels.report.pending, "");
}

}  // namespace
}  // namespace stormsewer
