#include "report/final_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "report/reassembly_copy.h"
#include "text/text_channel.h"

#include "support/working_folder.h"

namespace stormsewer {
namespace {

namespace fs = std::filesystem;

std::string blanks(std::size_t count) { return std::string(count, ' '); }

void add_line(LineStorage& storage, const std::string& label, float length_m,
              const LineResult& result) {
    LineRecord record;
    record.label = label;
    record.length_m = length_m;
    storage.records.add(record);
    storage.results.push_back(result);
}

LineResult speed_result(float speed_ms) {
    LineResult result;
    result.speed_ms = speed_ms;
    return result;
}

using testing_support::WorkingFolder;

std::string read_bytes(const fs::path& path) { return testing_support::file_bytes(path); }

void write_bytes(const fs::path& path, const std::string& bytes) {
    testing_support::write_file_bytes(path, bytes);
}

TEST(SummaryTotals, LengthWeightedMeans) {
    // 100 m at 1.0 m/s and 300 m at 2.0 m/s: (100 + 600) / 400 = 1.75.
    LineStorage storage;
    LineResult first = speed_result(1.0f);
    first.diameter_m = 0.5f;
    first.slope = 0.25f;
    first.shear_stress = 4;
    first.fill_ratio = 0.5f;
    LineResult second = speed_result(2.0f);
    second.diameter_m = 1;
    second.slope = 0.5f;
    second.shear_stress = 8;
    second.fill_ratio = 0.75f;
    add_line(storage, "A", 100, first);
    add_line(storage, "B", 300, second);

    const SummaryTotals totals = compute_summary_totals(storage);
    EXPECT_EQ(totals.total_length_m, 400.0f);
    EXPECT_EQ(totals.mean_speed_ms, 1.75f);
    EXPECT_EQ(totals.mean_diameter_m, 0.875f);   // (50 + 300) / 400
    EXPECT_EQ(totals.mean_slope, 0.4375f);       // (25 + 150) / 400
    EXPECT_EQ(totals.mean_shear_stress, 7.0f);   // (400 + 2400) / 400
    EXPECT_EQ(totals.mean_fill_ratio, 0.6875f);  // (50 + 225) / 400
}

TEST(SummaryTotals, LinesWithoutResultStillCountInTheLength) {
    LineStorage storage;
    add_line(storage, "A", 100, speed_result(2.0f));
    add_line(storage, "B", 300, LineResult{});
    const SummaryTotals totals = compute_summary_totals(storage);
    EXPECT_EQ(totals.total_length_m, 400.0f);
    EXPECT_EQ(totals.mean_speed_ms, 0.5f);
    EXPECT_EQ(totals.mean_diameter_m, 0.0f);
}

TEST(SummaryTotals, RunningSumIsRoundedToSingleAfterEachLine) {
    // 2^24 + 1 is not a single: the length stays at 2^24 after each of the
    // two lines of 1 m (a sum held in double would reach 2^24 + 2).
    LineStorage storage;
    add_line(storage, "A", 16777216.0f, speed_result(1.0f));
    add_line(storage, "B", 1, speed_result(1.0f));
    add_line(storage, "C", 1, speed_result(1.0f));
    const SummaryTotals totals = compute_summary_totals(storage);
    EXPECT_EQ(totals.total_length_m, 16777216.0f);
    EXPECT_EQ(totals.mean_speed_ms, 1.0f);
}

TEST(SummaryTotals, NoLengthGivesNegativeNotANumber) {
    LineStorage storage;
    add_line(storage, "A", 0, speed_result(2.0f));
    add_line(storage, "B", 0, speed_result(3.0f));
    const SummaryTotals totals = compute_summary_totals(storage);
    EXPECT_EQ(totals.total_length_m, 0.0f);
    for (float mean : {totals.mean_diameter_m, totals.mean_speed_ms, totals.mean_slope,
                       totals.mean_shear_stress, totals.mean_fill_ratio}) {
        EXPECT_TRUE(std::isnan(mean));
        EXPECT_TRUE(std::signbit(mean));
    }
}

// Two lines: A1 (100 m, a flow of 1234.5 l/s too wide for "###.##") and
// B22 (300 m, S tot. 1.2345 ha = 12345.0005 m^2).
class FinalSummary : public WorkingFolder {
protected:
    void SetUp() override {
        WorkingFolder::SetUp();
        LineResult first;
        first.total_surface_ha = 0.5f;
        first.diameter_m = 0.4f;
        first.fill_ratio = 0.75f;
        first.speed_ms = 1.0f;
        first.flow_ls = 1234.5f;
        first.slope = 0.002f;
        first.shear_stress = 3.25f;
        LineResult second;
        second.total_surface_ha = 1.2345f;
        second.diameter_m = 0.6f;
        second.fill_ratio = 0.5f;
        second.speed_ms = 2.0f;
        second.flow_ls = 80.25f;
        second.slope = 0.0125f;
        second.shear_stress = 10;
        add_line(storage_, "A1", 100, first);
        add_line(storage_, "B22", 300, second);

        channels_.console = memory_channel(80);
        channels_.report = memory_channel();
        // The copy as the run makes it: begun at the start, fed the bytes
        // of input_system.dat as they were read.
        std::string reason;
        ASSERT_TRUE(copy_.begin("input_system.dat", reason)) << reason;
        copy_.write(INPUT_BYTES);
    }

    static constexpr const char* INPUT_BYTES = "first line\r\nsecond\r\n\x1a";

    // The summary as the run writes it: the report's part, the report
    // closed, the console's end, then the copy committed.
    bool run_summary() { return summary_with(copy_); }
    bool summary_with(console::WholeFile& copy) {
        const SummaryFigures figures = summary_figures(storage_, 0.65f);
        write_final_summary(channels_, storage_, figures);
        close_channel(channels_.report);
        write_results_saved(channels_.console, "line_from_A1_to_B22.txt", figures);
        return commit_copy(copy, "input_system_from_A1_to_B22.dat");
    }

    static std::string totals_line(const std::string& text, const std::string& value) {
        return text + blanks(14) + value + "\r\n";
    }

    static std::string totals_block(const std::string& speed, const std::string& tau,
                                    const std::string& slope, const std::string& diameter,
                                    const std::string& fill, const std::string& length) {
        const std::string rule(42, '_');
        return "\\\\For systems to reassemble//\r\n" +
               totals_line("Total length of the line is          [m]  ", length) +
               totals_line("Total surface of the line is        [m^2] ", "  12345.00") +
               totals_line("Totale PHI of the line is            [-]  ", "      0.65") + rule +
               "\r\n" + totals_line("Weighted mean of speed              [m/s] ", speed) +
               totals_line("Weighted mean of TAU               [N/m^2]", tau) +
               totals_line("Weighted mean of slope               [-]  ", slope) + rule + "\r\n" +
               totals_line("Weighted mean of diameter            [m]  ", diameter) +
               totals_line("Weighted mean of y/D media           [-]  ", fill);
    }

    LineStorage storage_;
    OutputChannels channels_;
    console::WholeFile copy_;
};

const std::string SUMMARY_HEAD = std::string(75, '_') + "\r\n" +
                                 "                              SUMMARY\r\n" + " \r\n" +
                                 "Line from   L           ST      D      y/D      v      Q   "
                                 "    i      TAU\r\n" +
                                 "    -       m          m^2      m       -      m/s    l/s  "
                                 "    -     N/m^2\r\n";

// "%1234.50" is two characters wider than "###.##": the fields after it
// move right by two.
const std::string ROW_A1 =
    "    A1    100.00     5000.00  0.400    0.75   1.000 %1234.50  0.00200  3.250\r\n";
const std::string ROW_B22 =
    "    B22    300.00    12345.00  0.600    0.50   2.000  80.25  0.01250 10.000\r\n";

TEST_F(FinalSummary, ReportAndConsoleBytes) {
    ASSERT_TRUE(run_summary());

    // Means: speed (100 + 600) / 400 = 1.75; TAU (325 + 3000) / 400 = 8.3125;
    // slope (0.2 + 3.75) / 400 = 0.009875; D (40 + 180) / 400 = 0.55;
    // y/D (75 + 150) / 400 = 0.5625.
    const std::string totals = totals_block("      1.750", "      8.313", "      0.010",
                                            "      0.55", "      0.56", "    400.00");

    EXPECT_EQ(channels_.report.pending,
              " \r\n" + SUMMARY_HEAD + ROW_A1 + ROW_B22 + " \r\n" + " \r\n" + totals);
    EXPECT_EQ(channels_.console.pending,
              SUMMARY_HEAD + ROW_A1 + ROW_B22 + " \r\n" +
                  "The results are saved in line_from_A1_to_B22.txt file\r\n" + " \r\n" + " \r\n" +
                  totals);
    EXPECT_FALSE(channels_.report.is_open());
}

// The console takes each row of the table as the report's block took it,
// where the block took the whole row: the same bytes as when each channel
// writes its own rows (a report without a block), whatever part of a row
// the report hands on between, on a console with or without a width and
// block, and with a report that is not open.
TEST_F(FinalSummary, ConsoleRowsAreTheRowsEachChannelWrites) {
    const char* const labels[] = {"C", "a label past sixteen characters", "L 7", "x\"y",
                                  "1234567890123456"};
    float length = 10;
    for (const char* label : labels) {
        LineResult result;
        result.total_surface_ha = length / 7;
        result.diameter_m = 0.3f;
        result.fill_ratio = 1 / length;
        result.speed_ms = length * 1e6f;  // too wide for its field
        result.flow_ls = -length;
        result.slope = 1 / (length * 3);
        result.shear_stress = length;
        // The last label is longer than any row.
        const bool last = label == labels[std::size(labels) - 1];
        add_line(storage_, last ? std::string(300, 'w') : label, length, result);
        length *= 3.5f;
    }
    const LineStorage lines = storage_;
    const auto summary_with_a_new_copy = [this] {
        console::WholeFile copy;
        std::string reason;
        return copy.begin("input_system.dat", reason) && summary_with(copy);
    };

    // Each channel writing its own rows.
    channels_.report = memory_channel();
    ASSERT_TRUE(run_summary());
    const std::string report_bytes = channels_.report.pending;
    const std::string console_bytes = channels_.console.pending;
    ASSERT_TRUE(console_bytes.find("    " + std::string(300, 'w')) != std::string::npos);

    for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{50},
                                    std::size_t{81}, std::size_t{200}, OUTPUT_BLOCK_SIZE}) {
        for (const int width : {0, 80}) {
            SCOPED_TRACE(testing::Message() << "block " << block << ", width " << width);
            storage_ = lines;
            channels_.report = memory_channel_in_blocks(0, block);
            channels_.console =
                width == 0 ? memory_channel_in_blocks(0, block + 17) : memory_channel(width);
            ASSERT_TRUE(summary_with_a_new_copy());
            flush_channel(channels_.console);
            EXPECT_EQ(report_bytes, channels_.report.pending);
            EXPECT_EQ(console_bytes, channels_.console.pending);
            EXPECT_EQ(0, channels_.console.column);
        }
    }

    // A report that is not open takes nothing: the console writes its own.
    storage_ = lines;
    channels_.report = TextChannel{};
    channels_.console = memory_channel(80);
    ASSERT_TRUE(summary_with_a_new_copy());
    EXPECT_EQ(console_bytes, channels_.console.pending);
}

TEST_F(FinalSummary, NoLengthShowsNegativeNotANumberMeans) {
    const LineStorage lines = storage_;
    storage_ = LineStorage{};
    for (std::size_t k = 1; k <= lines.size(); ++k) add_line(storage_, lines.record(k).label, 0, lines.result(k));
    run_summary();
    const std::string nan_field = "       -NAN";
    const std::string totals =
        totals_block(nan_field, nan_field, nan_field, "      -NAN", "      -NAN", "      0.00");
    EXPECT_TRUE(channels_.report.pending.ends_with(totals)) << channels_.report.pending;
    EXPECT_TRUE(channels_.console.pending.ends_with(totals)) << channels_.console.pending;
}

TEST_F(FinalSummary, CopiesTheInputFileUnderTheGivenName) {
    write_bytes("input_system_from_A1_to_B22.dat", "an older and much longer copy\r\n\r\n\r\n");
    EXPECT_TRUE(run_summary());
    EXPECT_EQ(read_bytes("input_system_from_A1_to_B22.dat"), INPUT_BYTES);
}

TEST_F(FinalSummary, CopyFailureIsReportedOnStandardError) {
    // The input's reading failed part way: the copy cannot be whole.
    copy_.fail("Input/output error");
    write_bytes("input_system_from_A1_to_B22.dat", "an earlier copy");
    ::testing::internal::CaptureStderr();
    const bool copied = run_summary();
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(copied);
    EXPECT_EQ(message,
              "stormsewer: cannot copy input_system.dat to "
              "input_system_from_A1_to_B22.dat: Input/output error\n");
    EXPECT_EQ(read_bytes("input_system_from_A1_to_B22.dat"), "an earlier copy");
    // No temporary is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    // The summary is written all the same.
    EXPECT_TRUE(channels_.console.pending.ends_with("Weighted mean of y/D media           [-]  " +
                                                    blanks(14) + "      0.56\r\n"));
}

}  // namespace
}  // namespace stormsewer
