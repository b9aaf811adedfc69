/*
 * Runs read_line_records over small system files held in memory and checks the outcome, the stored
 * records and the console text. The input is mostly put together by record(), and the expected
 * console text from the head, the rows, the two blank lines and one of two messages, in that
 * order. read_records does one run and gathers what it leaves in an Outcome. Two parameterised
 * suites cover the ends of files and the forms of labels; the single tests after them cover
 * rounding, shifted fields, kinds and long labels.
 */
#include "input/line_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace stormsewer {
namespace {

// A text followed by blanks up to `width` characters.
std::string padded(std::string text, std::size_t width) {
    // A longer text is returned whole; without the check the unsigned subtraction would wrap round
    // to a huge count.
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// The console head of the lines summary: print zones of 14 columns.
const std::string CONSOLE_HEAD =
    "SUMMARY OF LINES INSERTED\r\n" + padded("Label", 14) + padded("Surface", 14) +
    padded("Length", 14) + "PHI" + "         EXT/INT/MAIN\r\n" + padded("    -", 14) +
    padded("   m^2", 14) + padded("    m", 14) + padded(" -", 14) + " 0/1/2\r\n";

// Spelled out here and not shared with line_records.cpp, so a change of wording there fails these
// tests.
const std::string COMPATIBLE = "Number of lines compatible with the input file\r\n";
// One message for two outcomes, extra_content and incomplete; only the returned value tells them
// apart.
const std::string CHECK = "Make attention, check if input file has the correct number of lines\r\n";
// Each of the two lines holds one blank before its end; they are not empty.
const std::string TWO_BLANK_LINES = " \r\n \r\n";

// One summary row as the zones lay it out: label from column 1, surface from
// 15, length from 29, PHI from 43, kind from 57.
std::string row(const std::string& label, const std::string& surface, const std::string& length,
                const std::string& phi, const std::string& kind) {
    // Adds only the literal blanks that write_lines_summary_row puts before a value: four for the
    // label, one for the surface, two for the length and the kind, none for PHI. The numbers must
    // come with their own sign place, as in " 12500". The kind is not padded, so its trailing
    // blank must be given too, as in " 0 ".
    return padded("    " + label, 14) + padded(" " + surface, 14) + padded("  " + length, 14) +
           padded(phi, 14) + "  " + kind + "\r\n";
}

std::string record(const std::string& label_line, const std::string& surface,
                   const std::string& length, const std::string& phi, const std::string& kind,
                   const char* line_end = "\n") {
    // The label line is passed whole, with its comma, so that a test can quote the label, leave
    // the description empty or drop the comma. The other four values get a comma and a description
    // here. The last line is ended as well, so records can be joined by +.
    return label_line + line_end + surface + ", surface" + line_end + length + ", length" +
           line_end + phi + ", PHI" + line_end + kind + ", kind" + line_end;
}

// The three records take the kinds 0, 1 and 2 in turn, and surfaces that come to 1.25, 0.8 and 2
// hectares.
const std::string RECORD_A1 = record("A1, head of the branch", "12500", "100", "0.9", "0");
const std::string RECORD_A2 = record("A2, internal", "8000", "75.5", "0.6", "1");
const std::string RECORD_A3 = record("A3, main", "20000", "120", "0.45", "2");

// The console shows the surface in m^2 as read, 12500, and not the 1.25 hectares that are stored.
// The blank after a number is written out only for the kind; in the columns before it the padding
// covers it.
const std::string ROW_A1 = row("A1", " 12500", " 100", " 0.9", " 0 ");
const std::string ROW_A2 = row("A2", " 8000", " 75.5", " 0.6", " 1 ");
const std::string ROW_A3 = row("A3", " 20000", " 120", " 0.45", " 2 ");

struct Outcome {
    RecordsOutcome outcome;
    LineStorage storage;
    std::string console;
    bool file_open_after;
};

// A width of 0 stands for a console without an edge, where zones go on however long the line gets.
Outcome read_records(const std::string& bytes, std::uint64_t line_count, int width = 80) {
    InputChannel file = memory_input(bytes);
    InputSource source;
    Outcome out;
    TextChannel console = memory_channel(width);
    out.outcome = read_line_records(file, source, console, line_count, out.storage);
    // Copied out before the channel, a local, is gone; the tests compare it as the complete
    // console output.
    out.console = console.pending;
    // read_line_records closes the file itself, whatever the outcome; this notes the state it
    // leaves.
    out.file_open_after = file.is_open();
    return out;
}

// One file and what must come of it. The name becomes part of the test's name, so it must be
// unique in the suite and made of letters, digits and underscores. The number of labels is also
// the number of records expected in the storage.
struct EndCase {
    const char* name;
    std::string file;
    std::uint64_t line_count;
    RecordsOutcome outcome;
    std::string rows;
    std::string message;
    std::vector<std::string> labels;
};

class EndOfFile : public testing::TestWithParam<EndCase> {};

TEST_P(EndOfFile, SummaryMessageAndStorage) {
    const EndCase& c = GetParam();
    const Outcome out = read_records(c.file, c.line_count);
    EXPECT_EQ(c.outcome, out.outcome);
    // Compared whole, so a row shown for an incomplete record or a missing blank line fails as
    // surely as a wrong message.
    EXPECT_EQ(CONSOLE_HEAD + c.rows + TWO_BLANK_LINES + c.message, out.console);
    EXPECT_FALSE(out.file_open_after);

    ASSERT_EQ(c.labels.size(), out.storage.size());
    // size() counts the records only, so the results are checked on their own: reading must add
    // one result for each record.
    ASSERT_EQ(c.labels.size(), out.storage.results.size());
    for (std::size_t k = 1; k <= c.labels.size(); ++k) {
        // The storage counts lines from 1, the vector of labels from 0.
        EXPECT_EQ(c.labels[k - 1], out.storage.record(k).label);
        // Reading fills no result; the entry is there with its zeros for the later steps.
        EXPECT_EQ(0.0f, out.storage.result(k).total_surface_ha);
    }
}

// Takes off one character, which is the whole line end only where that is "\n"; the text must not
// be empty.
std::string without_last_line_end(std::string text) {
    text.pop_back();
    return text;
}

// The outcome rests on two questions: whether each value field was there, and, if so, whether the
// file is at its end after record N. With N = 2 and three records, the loop ends after A2, the
// lines of A3 remain, and the outcome is extra_content. A single empty line left over counts just
// the same.
INSTANTIATE_TEST_SUITE_P(
    Records, EndOfFile,
    testing::Values(EndCase{"ends_with_line_end",
                            RECORD_A1 + RECORD_A2,
                            2,
                            RecordsOutcome::compatible,
                            ROW_A1 + ROW_A2,
                            COMPATIBLE,
                            {"A1", "A2"}},
                    EndCase{"ends_without_line_end",
                            without_last_line_end(RECORD_A1 + RECORD_A2),
                            2,
                            RecordsOutcome::compatible,
                            ROW_A1 + ROW_A2,
                            COMPATIBLE,
                            {"A1", "A2"}},
                    EndCase{"crlf_line_ends",
                            record("A1, head", "12500", "100", "0.9", "0", "\r\n"),
                            1,
                            RecordsOutcome::compatible,
                            ROW_A1,
                            COMPATIBLE,
                            {"A1"}},
                    EndCase{"one_more_empty_line",
                            RECORD_A1 + RECORD_A2 + "\n",
                            2,
                            RecordsOutcome::extra_content,
                            ROW_A1 + ROW_A2,
                            CHECK,
                            {"A1", "A2"}},
                    EndCase{"one_more_record_is_not_read",
                            RECORD_A1 + RECORD_A2 + RECORD_A3,
                            2,
                            RecordsOutcome::extra_content,
                            ROW_A1 + ROW_A2,
                            CHECK,
                            {"A1", "A2"}},
                    // Fewer records than N: the summary shows the complete ones only.
                    EndCase{"one_record_missing",
                            RECORD_A1 + RECORD_A2,
                            3,
                            RecordsOutcome::incomplete,
                            ROW_A1 + ROW_A2,
                            CHECK,
                            {"A1", "A2"}},
                    // The last record stops short of its kind line.
                    EndCase{"record_cut_before_kind",
                            RECORD_A1 + "A2, internal\n8000, surface\n75.5, length\n0.6, PHI\n",
                            2,
                            RecordsOutcome::incomplete,
                            ROW_A1,
                            CHECK,
                            {"A1"}},
                    // A kind field without its description is still complete: only the
                    // description is read after the end.
                    EndCase{"kind_without_description",
                            RECORD_A1 + "A2, internal\n8000, s\n75.5, l\n0.6, p\n1",
                            2,
                            RecordsOutcome::compatible,
                            ROW_A1 + ROW_A2,
                            COMPATIBLE,
                            {"A1", "A2"}},
                    EndCase{"no_records_at_all", "", 1, RecordsOutcome::incomplete, "", CHECK, {}},
                    // A huge N over three records stops at the fourth; the storage holds three.
                    EndCase{"huge_line_count",
                            RECORD_A1 + RECORD_A2 + RECORD_A3,
                            1'000'000'000,
                            RecordsOutcome::incomplete,
                            ROW_A1 + ROW_A2 + ROW_A3,
                            CHECK,
                            {"A1", "A2", "A3"}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(LineRecords, ValuesAsStored) {
    const Outcome out = read_records(RECORD_A1 + RECORD_A2 + RECORD_A3, 3);
    ASSERT_EQ(3u, out.storage.size());
    // 12500 m^2 shown as 12500 on the console, held as 1.25 ha.
    EXPECT_EQ(1.25f, out.storage.record(1).surface_ha);
    // 8000 m^2 x 0.0001 = 0.8 ha, rounded to single precision.
    EXPECT_EQ(0.8f, out.storage.record(2).surface_ha);
    EXPECT_EQ(2.0f, out.storage.record(3).surface_ha);
    EXPECT_EQ(75.5f, out.storage.record(2).length_m);
    EXPECT_EQ(0.45f, out.storage.record(3).phi);
    EXPECT_EQ(EXT, out.storage.record(1).kind);
    EXPECT_EQ(INT, out.storage.record(2).kind);
    EXPECT_EQ(MAIN, out.storage.record(3).kind);
}

TEST(LineRecords, SurfaceFactorInDoubleThenRoundedToSingle) {
    // 3 m^2: 0.0001 x 3 in double rounds to the single nearest 0.0003; the
    // factor taken in single precision would give 2.99999985e-4 instead.
    const Outcome out = read_records(record("A1,", "3", "1", "1", "0"), 1);
    ASSERT_EQ(1u, out.storage.size());
    // Must stay an exact comparison: the two results differ by one step of single precision, which
    // EXPECT_FLOAT_EQ would let pass.
    EXPECT_EQ(0.0003f, out.storage.record(1).surface_ha);
}

// The label line as it stands in the file, without its line end, and the label expected in the
// storage.
struct LabelCase {
    const char* name;
    std::string label_line;
    std::string label;
};

class Labels : public testing::TestWithParam<LabelCase> {};

TEST_P(Labels, TextBeforeTheFirstComma) {
    const Outcome out = read_records(record(GetParam().label_line, "100", "10", "0.5", "0"), 1);
    // Stops here if nothing was stored, since record(1) would then reach into an empty store.
    ASSERT_EQ(1u, out.storage.size());
    EXPECT_EQ(GetParam().label, out.storage.record(1).label);
    // The console shows the label as read.
    EXPECT_NE(std::string::npos, out.console.find("    " + GetParam().label));
}

// Blanks are dropped before a label but not after it: "   B7," gives "B7", while "B7 ," gives "B7
// ". Inside quotes a comma belongs to the label, so the label ends at the first comma after the
// closing quote.
INSTANTIATE_TEST_SUITE_P(
    LabelLines, Labels,
    testing::Values(LabelCase{"plain", "B7, description", "B7"},
                    LabelCase{"blank_before_comma_kept", "B7 , description", "B7 "},
                    LabelCase{"leading_blanks_dropped", "   B7, description", "B7"},
                    LabelCase{"inner_blanks_kept", "North 3 b, description", "North 3 b"},
                    LabelCase{"empty_description", "B7,", "B7"},
                    LabelCase{"quoted_label_holds_a_comma", "\"B,7\", description", "B,7"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// An empty description must still use up the rest of its line. If it ran on into the next line,
// the fields after it would shift as in the test below.
TEST(LineRecords, EmptyDescriptionsAfterValues) {
    const Outcome out = read_records("A1,\n12500,\n100,\n0.9,\n2,\n", 1);
    EXPECT_EQ(RecordsOutcome::compatible, out.outcome);
    EXPECT_EQ(
        CONSOLE_HEAD + row("A1", " 12500", " 100", " 0.9", " 2 ") + TWO_BLANK_LINES + COMPATIBLE,
        out.console);
}

// The file holds nine fields: A1, 12500, surface, 100, length, 0.9, PHI, 1, kind. Label and
// description take the first two, so the surface is read from "surface", the length from "length",
// and so on.
TEST(LineRecords, LabelLineWithoutCommaShiftsEveryLaterField) {
    // The label line's description is taken from the surface line, so each
    // value read is a description ("surface", "length", ...) and reads 0.
    const Outcome out = read_records(record("A1", "12500", "100", "0.9", "1"), 1);
    ASSERT_EQ(1u, out.storage.size());
    const LineRecord& r = out.storage.record(1);
    EXPECT_EQ("A1", r.label);
    EXPECT_EQ(0.0f, r.surface_ha);
    EXPECT_EQ(0.0f, r.length_m);
    EXPECT_EQ(0.0f, r.phi);
    EXPECT_EQ(0, r.kind);
    // Ten fields are asked for and nine are there, but the one read after the end is the last
    // description, which does not count, so the record is complete.
    EXPECT_EQ(RecordsOutcome::compatible, out.outcome);
}

// Reading sets no limits on the kind: 5 and -1 are stored as they are, neither refused nor turned
// into MAIN.
TEST(LineRecords, KindStoredAsReadInSixteenBits) {
    const Outcome out = read_records(
        record("A1,", "100", "10", "0.5", "5") + record("A2,", "100", "10", "0.5", "-1"), 2);
    ASSERT_EQ(2u, out.storage.size());
    EXPECT_EQ(5, out.storage.record(1).kind);
    EXPECT_EQ(-1, out.storage.record(2).kind);
    // The minus takes the place of the sign blank: "-1 " where a zero is " 0 ".
    EXPECT_NE(std::string::npos, out.console.find(row("A2", " 100", " 10", " 0.5", "-1 ")));
}

TEST(LineRecords, LongLabelOnTheConsoleAndWithoutWidth) {
    // "    " and a 60-character label end at column 64: at a width of 80 the
    // next zone (from column 71) is too near the edge and the line ends;
    // without a width the zones go on.
    const std::string label(60, 'L');
    const std::string file = record(label + ",", "100", "10", "0.5", "0");
    const Outcome console = read_records(file, 1, 80);
    const Outcome unbounded = read_records(file, 1, 0);
    // The row from the surface on. It is the same text in both layouts, because column 1 and
    // column 71 each begin a zone.
    const std::string rest =
        padded("  100", 14) + padded("   10", 14) + padded(" 0.5", 14) + "   0 \r\n";
    EXPECT_NE(std::string::npos, console.console.find("    " + label + "\r\n" + rest));
    // The 64 characters are filled up to 70, five zones of 14, so the surface zone begins at
    // column 71.
    EXPECT_NE(std::string::npos, unbounded.console.find(padded("    " + label, 70) + rest));
}

// With a count of 0 the loop never runs, so the outcome rests on the end-of-file check alone.
TEST(LineRecords, FileNotOpenIsAtItsEnd) {
    // No line asked for, nothing read: the closed file counts as at its end.
    InputChannel file;
    InputSource source;
    TextChannel console = memory_channel(80);
    LineStorage storage;
    EXPECT_EQ(RecordsOutcome::compatible, read_line_records(file, source, console, 0, storage));
    // The head, the blank lines and the message are written even when there is no row between
    // them.
    EXPECT_EQ(CONSOLE_HEAD + TWO_BLANK_LINES + COMPATIBLE, console.pending);
}

}  // namespace
}  // namespace stormsewer
