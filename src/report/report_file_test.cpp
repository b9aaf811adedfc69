/*
 * Checks the names made from labels, the exact text of the report's head, and the creation of the
 * file. Heads are mostly written to a memory channel and compared with CRLF line ends, so columns,
 * trailing blanks and number forms all count. Small builders make the records and storages, and
 * example_parameters supplies values that single tests then change. The file tests use relative
 * names inside the folder of their fixture.
 */
#include "report/report_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/banner_lines.h"
#include "support/working_folder.h"

namespace stormsewer {
namespace {

// Fills up to a print zone. Text already as wide or wider comes back whole, never cut.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// Every line gets its CRLF, the last one too, as in the head itself.
std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The reverse of crlf_lines. Text after the last CRLF is dropped: "a\r\nb\r\nc" gives a and b.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// With a label alone the record is an EXT line with zero surface, length and phi, enough for tests
// that look only at names or at the data block.
LineRecord line(std::string label, float surface_ha = 0, float length_m = 0, float phi = 0,
                std::int16_t kind = EXT) {
    LineRecord record;
    record.label = std::move(label);
    record.surface_ha = surface_ha;
    record.length_m = length_m;
    record.phi = phi;
    record.kind = kind;
    return record;
}

// Takes the records by value, so it can move them out while a caller's own vector stays intact.
LineStorage storage_of(std::vector<LineRecord> records) {
    LineStorage storage;
    for (LineRecord& record : records) {
        storage.records.add(std::move(record));
        // One default result for each record keeps records and results equally long.
        storage.results.push_back(LineResult{});
    }
    return storage;
}

// --- names ---

TEST(FileNameLabel, UnsafeCharactersBecomeUnderscores) {
    struct Case {
        std::string label;
        std::string safe;
    };
    // Each unsafe character becomes one underscore, so the length stays the same: two control
    // characters give two underscores, and "../up" keeps its dots. The NUL case passes its length,
    // 5, because a string made from the bare literal would end at the NUL.
    const std::vector<Case> cases = {
        {"A1", "A1"},
        {"North 3 ", "North 3 "},  // blanks kept, trailing ones too
        {"../up", ".._up"},
        {"..\\up", ".._up"},
        {"C:x", "C_x"},
        {"a*b?c\"d<e>f|g", "a_b_c_d_e_f_g"},
        {std::string("tab\there"), "tab_here"},
        {std::string("nul\0x", 5), "nul_x"},
        {"\x1f\x7f", "__"},
        {"\xC3\x84sch", "\xC3\x84sch"},  // bytes above 127 are kept
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.safe, file_name_label(c.label)) << c.label;
}

// Covers a single label used at both ends, blanks kept next to the joints, and separators and line
// breaks replaced within each label.
TEST(ReportName, FromTheFirstAndTheLastLabel) {
    struct Case {
        std::vector<std::string> labels;
        std::string report;
        std::string copy;
    };
    const std::vector<Case> cases = {
        {{"A1", "A5", "A9"}, "line_from_A1_to_A9.txt", "input_system_from_A1_to_A9.dat"},
        {{"A1"}, "line_from_A1_to_A1.txt", "input_system_from_A1_to_A1.dat"},
        {{"A1 ", " B2"}, "line_from_A1 _to_ B2.txt", "input_system_from_A1 _to_ B2.dat"},
        {{"../etc", "x/..\\y"},
         "line_from_.._etc_to_x_.._y.txt",
         "input_system_from_.._etc_to_x_.._y.dat"},
        {{"a\rb", "c\nd"}, "line_from_a_b_to_c_d.txt", "input_system_from_a_b_to_c_d.dat"},
    };
    for (const Case& c : cases) {
        std::vector<LineRecord> records;
        for (const std::string& label : c.labels) records.push_back(line(label));
        const LineStorage storage = storage_of(records);
        EXPECT_EQ(c.report, report_name(storage));
        EXPECT_EQ(c.copy, copy_name(storage));
        // The labels themselves stay as read.
        EXPECT_EQ(c.labels.front(), storage.record(1).label);
    }
}

// --- the head ---

SystemParameters example_parameters() {
    SystemParameters parameters;
    parameters.ks = 70;
    parameters.a = 50.5f;
    parameters.n = 0.3f;
    parameters.variability = 1;
    parameters.v0 = 40;
    parameters.tolerance = 0.001;
    // N is printed from this field and not counted from the storage, so a head made with one
    // record or three still shows 2.
    parameters.line_count = 2;
    // Set by hand, since the head prints n and n' from two fields and does not work out one from
    // the other.
    parameters.n_eff = 0.4f;
    parameters.eps = 1;
    return parameters;
}

// Reads the head back from the channel's pending text, with no file involved.
std::string head_of(const SystemParameters& parameters, const LineStorage& storage) {
    TextChannel report = memory_channel(0);
    write_report_header(report, parameters, storage);
    return report.pending;
}

// The banner copy closes with two blank lines.
const std::vector<std::string> BANNER_COPY = [] {
    std::vector<std::string> lines = testing_support::BANNER_LINES;
    // A blank line of the report is not empty: it holds one space before its CRLF.
    lines.insert(lines.end(), {" ", " "});
    return lines;
}();

// Compares the head as one string, so an extra, lost or reordered line fails as surely as a wrong
// digit. In "v0  =  40" the first blank after the sign ends the label and the second is written
// with the number. The label "B2 " keeps its own trailing blank, which counts towards the 14
// columns of its zone.
TEST(ReportHeader, WholeHead) {
    const LineStorage storage =
        storage_of({line("A1", 1.25f, 100, 0.9f, EXT), line("B2 ", 0.8f, 75.5f, 0.6f, INT)});
    std::vector<std::string> expected = BANNER_COPY;
    const std::vector<std::string> rest = {
        std::string(75, '_'),
        std::string(18, ' ') + "The system is defined by input_system.dat",
        " ",
        padded("First value of v0", 42) + " v0  =  40 m^3/ha",
        padded("Coefficients of IFD curve", 42) + " a   =  50.5 mm hour^-n",
        padded("", 42) + " n   =  0.3",
        padded("", 42) + " n'  =  0.4",
        padded("Gauckler-Strickler roughness coefficient", 42) + " KS  =  70 m^(1/3)/s",
        padded("Numbers of lines to design", 42) + " N   =  2",
        padded("Tolerance value", 42) + " MIN =  0.001",
        std::string(75, '_'),
        std::string(25, ' ') + "SUMMARY OF LINES INSERTED",
        padded("Label", 14) + padded("Surface", 14) + padded("Length", 14) + "PHI" +
            "         EXT/INT/MAIN",
        padded("    -", 14) + padded("   ha", 14) + padded("    m", 14) + padded(" -", 14) +
            " 0/1/2",
        // Surfaces in hectares: 12500 m^2 read shows here as 1.25.
        padded("    A1", 14) + padded("  1.25", 14) + padded("   100", 14) + padded(" 0.9", 14) +
            "   0 ",
        padded("    B2 ", 14) + padded("  0.8", 14) + padded("   75.5", 14) + padded(" 0.6", 14) +
            "   1 ",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(crlf_lines(expected), head_of(example_parameters(), storage));
}

TEST(ReportHeader, DataBlockTextsStartAtColumn43) {
    // Wide values do not move the "= " texts: only the zones before them count.
    SystemParameters parameters = example_parameters();
    parameters.v0 = 123456.7f;
    parameters.tolerance = 0.1;  // 16 digits in double: 0.1
    parameters.ks = 1e-20f;
    // The data block does not depend on the records, so one is enough here.
    const std::vector<std::string> lines = lines_of(head_of(parameters, storage_of({line("A1")})));
    const std::vector<std::string> equals = {
        " v0  = ", " a   = ", " n   = ", " n'  = ", " KS  = ", " N   = ", " MIN = "};
    // The data block follows the banner copy, the rule, the title line and a blank.
    const std::size_t first = BANNER_COPY.size() + 3;
    // Stops the test on a head that is too short, before the loop would index past its last line.
    ASSERT_GE(lines.size(), first + equals.size());
    for (std::size_t i = 0; i < equals.size(); ++i) {
        const std::string& text = lines[first + i];
        // Column 43 is index 42, as columns count from 1. The check on the next line makes sure
        // that no equals sign stands further left.
        EXPECT_EQ(equals[i], text.substr(42, equals[i].size())) << text;
        EXPECT_EQ(std::string::npos, text.substr(0, 42).find('=')) << text;
    }
}

// Both exponents get a line even when they are equal. The CRLF in the searched text pins the end
// of the value, so 0.55 would not pass for 0.5.
TEST(ReportHeader, ShowsNAsReadNextToNEff) {
    SystemParameters parameters = example_parameters();
    parameters.variability = 0;
    parameters.n = 0.5f;
    parameters.n_eff = 0.5f;
    const std::string head = head_of(parameters, storage_of({line("A1")}));
    EXPECT_NE(std::string::npos, head.find(" n   =  0.5\r\n"));
    EXPECT_NE(std::string::npos, head.find(" n'  =  0.5\r\n"));
}

// The kind 7 is none of the 0/1/2 named in the table's head, and the row shows the number as it
// is.
TEST(ReportHeader, EndsWithTheRowOfTheLastLine) {
    const std::string head = head_of(
        example_parameters(), storage_of({line("A1"), line("A2"), line("Z9", 2, 3, 0.5f, 7)}));
    const std::string last_row = padded("    Z9", 14) + padded("  2", 14) + padded("   3", 14) +
                                 padded(" 0.5", 14) + "   7 \r\n";
    // Without this check the subtraction below would wrap around for a head shorter than the row.
    ASSERT_GE(head.size(), last_row.size());
    EXPECT_EQ(last_row, head.substr(head.size() - last_row.size()));
}

// --- the file ---

class ReportFolder : public testing_support::WorkingFolder {
protected:
    static std::string contents(const std::string& name) {
        return testing_support::file_bytes(name);
    }
};

TEST_F(ReportFolder, OpenReportReplacesAnExistingFile) {
    // The old text is longer than the new one, so a file that was overwritten but not emptied
    // would show a leftover tail. The temporary stream closes at the end of this statement, before
    // the report is opened.
    std::ofstream("line_from_A1_to_A1.txt", std::ios::binary) << "an older and longer report\r\n";
    TextChannel report;
    open_report(report, "line_from_A1_to_A1.txt");
    ASSERT_TRUE(report.is_open());
    write_text(report, "new", Separator::end);
    // Closed before reading, so that text still pending in the channel reaches the file first.
    close_channel(report);
    EXPECT_EQ("new\r\n", contents("line_from_A1_to_A1.txt"));
}

TEST_F(ReportFolder, ReportThatCannotBeCreatedStaysClosed) {
    TextChannel report;
    // The folder does not exist, so creation fails; open_report returns nothing, and is_open() is
    // how the caller learns of it.
    open_report(report, "no_such_folder/line_from_A1_to_A1.txt");
    EXPECT_FALSE(report.is_open());
    write_text(report, "lost", Separator::end);  // no effect, no failure
    EXPECT_FALSE(std::filesystem::exists("no_such_folder"));
}

// The labels carry "../" and "sub/", which would lead out of the folder if they entered the name
// unchanged. The name and the content part ways here: underscores in the file name, the labels as
// read in the rows.
TEST_F(ReportFolder, NameFromUnsafeLabelsStaysInTheFolder) {
    const LineStorage storage = storage_of({line("../A1"), line("sub/A2")});
    TextChannel report;
    open_report(report, report_name(storage));
    ASSERT_TRUE(report.is_open());
    write_report_header(report, example_parameters(), storage);
    close_channel(report);
    // One file, right here: no label reached a parent or a sub-folder.
    std::vector<std::string> names;
    // Lists files and folders alike, so a sub-folder made by mistake would show up as a second
    // name, and a report written to the parent would leave the list empty. The comparison relies
    // on the folder being empty at the start.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(std::vector<std::string>{"line_from_.._A1_to_sub_A2.txt"}, names);
    const std::string written = contents("line_from_.._A1_to_sub_A2.txt");
    // The labels are written in the report as read.
    EXPECT_NE(std::string::npos, written.find("    ../A1"));
    EXPECT_NE(std::string::npos, written.find("    sub/A2"));
}

}  // namespace
}  // namespace stormsewer
