#include "input/records_list_ahead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "input/line_records.h"
#include "input/system_parameters.h"
#include "report/report_file.h"
#include "text/input_channel.h"
#include "text/text_channel.h"

namespace stormsewer {
namespace {

// Records of every kind of value the lists show: short and long labels
// (long enough for the zones of an 80-column console to break the row),
// surfaces and lengths of many magnitudes, values too wide for a zone.
std::string records_text(std::size_t count) {
    const char* const surfaces[] = {"12500", "0.5", "1e30", "-0", "123456789", "7.25", "0"};
    const char* const lengths[] = {"100", "75.5", "0.001", "3e8", "12"};
    std::string text;
    for (std::size_t k = 1; k <= count; ++k) {
        std::string label = "L" + std::to_string(k);
        if (k % 37 == 0) label += "_with_a_long_name_for_its_zone";
        text += label + ", line\r\n";
        text += std::string(surfaces[k % 7]) + ", surface in m2\r\n";
        text += std::string(lengths[k % 5]) + ", length in m\r\n";
        text += (k % 3 == 0 ? "0.45" : "0.9") + std::string(", PHI\r\n");
        text += std::to_string(k % 4) + ", kind\r\n";
    }
    return text;
}

struct Lists {
    RecordsOutcome outcome = RecordsOutcome::incomplete;
    std::size_t records = 0;
    std::string console;
    std::string report;
};

SystemParameters parameters_of(std::uint64_t line_count) {
    SystemParameters parameters;
    parameters.ks = 80;
    parameters.a = 40;
    parameters.n = 0.5f;
    parameters.v0 = 40;
    parameters.tolerance = 0.001;
    parameters.line_count = static_cast<float>(line_count);
    return parameters;
}

Lists lists_of(const std::string& file_text, std::uint64_t line_count, int width, bool ahead) {
    InputChannel file = memory_input(file_text);
    InputSource source;
    TextChannel console = memory_channel_in_blocks(width, 3000);
    TextChannel report = memory_channel_in_blocks(0, 5000);
    LineStorage storage;
    RecordsListAhead list;
    if (ahead) {
        EXPECT_TRUE(list.start(width));
    }
    Lists lists;
    lists.outcome = read_line_records(file, source, console, line_count, storage, &list);
    write_report_header(report, parameters_of(line_count), storage, &list);
    flush_channel(console);
    flush_channel(report);
    lists.records = storage.size();
    lists.console = console.pending;
    lists.report = report.pending;
    return lists;
}

struct ListsCase {
    const char* name;
    std::size_t records_in_file;
    std::uint64_t line_count;
    int console_width;
    std::string after_records;
};

class ListsMadeAhead : public ::testing::TestWithParam<ListsCase> {};

// The console's list made beside the reading, and the report's (for more
// records than its room made ahead holds, too), are the lists written as
// the records are read: the same bytes, with the zones of a terminal's width
// and without, for a file that ends, holds more or holds too few records.
TEST_P(ListsMadeAhead, AreTheListsWrittenAsRead) {
    const ListsCase& c = GetParam();
    const std::string file_text = records_text(c.records_in_file) + c.after_records;
    const Lists expected = lists_of(file_text, c.line_count, c.console_width, false);
    const Lists lists = lists_of(file_text, c.line_count, c.console_width, true);
    EXPECT_EQ(lists.outcome, expected.outcome);
    EXPECT_EQ(lists.records, expected.records);
    EXPECT_EQ(lists.console, expected.console);
    EXPECT_EQ(lists.report, expected.report);
}

const ListsCase LISTS_CASES[] = {
    {"few_records_at_a_terminal", 30, 30, 80, ""},
    {"more_than_the_report_room", 12000, 12000, 0, ""},
    {"many_at_a_terminal", 3000, 3000, 80, ""},
    {"too_few_records", 1000, 1200, 0, ""},
    {"more_after_the_records", 700, 600, 80, "and some text\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ListsMadeAhead, ::testing::ValuesIn(LISTS_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// A run that stops while reading leaves the thread to end with it.
TEST(ListsMadeAheadStopped, EndWithTheRun) {
    TextChannel console = memory_channel(0);
    {
        RecordsListAhead list;
        ASSERT_TRUE(list.start(0));
        EXPECT_FALSE(list.start(0)) << "one thread only";
        LineRecord record;
        record.label = "A1";
        for (int k = 0; k < 2000; ++k) list.add(console, record, 1.5f);
    }  // stopped before the list was finished: nothing hangs
    // What reached the console by then is whole rows, in order.
    TextChannel one_row = memory_channel(0);
    LineRecord record;
    record.label = "A1";
    write_lines_summary_row(one_row, record, 1.5f);
    const std::string& row = one_row.pending;
    ASSERT_FALSE(row.empty());
    const std::size_t rows = console.pending.size() / row.size();
    EXPECT_LE(rows, 2000u);
    std::string whole_rows;
    for (std::size_t k = 0; k < rows; ++k) whole_rows += row;
    EXPECT_EQ(console.pending, whole_rows);
}

}  // namespace
}  // namespace stormsewer
