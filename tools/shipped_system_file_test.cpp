// The shipped example system, data/input_system.dat: every line in its place
// (one value or label and one description without a comma), read by the
// program's own field reader in the order of the file, plausible values, and
// nothing after the last record.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/file_bytes.h"
#include "text/field_reader.h"
#include "text/input_channel.h"

namespace stormsewer {
namespace {

// Checks the shipped example twice, first as raw text and then as input to the program. The first
// test cuts the text into lines and uses the layout, ten parameter lines followed by five lines
// per record, to check the line count and the form of each line. The second reads the same bytes
// through the field reader in file order, so each read depends on the ones before it, and then
// checks the ranges, labels and kinds of the collected records.
constexpr int PARAMETER_LINES = 10;  // two titles, seven values, the records' heading
constexpr int LINES_PER_RECORD = 5;

std::string example() {
    // A non-fatal check, because GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value; the caller stops on an empty text.
    EXPECT_TRUE(std::filesystem::exists(testing_support::shipped_path("input_system.dat")))
        << testing_support::shipped_path("input_system.dat");
    return testing_support::shipped_bytes("input_system.dat");
}

// The lines of a text whose every line ends with CR LF; fails on any other
// line end.
std::vector<std::string> crlf_lines(const std::string& text) {
    // A text without a final CR LF is reported and its last piece dropped. A lone LF does not end
    // a line: "a\nb\r\n" comes back as one line, with a failure recorded.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "line " << lines.size() + 1 << " has no CR LF at its end";
            break;
        }
        std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos)
            << "line " << lines.size() + 1 << " holds a lone CR or LF";
        lines.push_back(std::move(line));
        start = end + 2;
    }
    return lines;
}

TEST(ShippedExample, EveryLineHoldsItsFieldsAndEndsWithCrLf) {
    const std::string text = example();
    ASSERT_FALSE(text.empty());
    const auto lines = crlf_lines(text);
    // Guards the access to lines[8] below.
    ASSERT_GT(lines.size(), static_cast<std::size_t>(PARAMETER_LINES));

    int line_count = 0;
    // The ninth line holds the number of records. Parsing stops at the comma, and a line that does
    // not start with a number leaves 0, which the next check rejects. With 8 records the file must
    // have 10 + 5 * 8 = 50 lines.
    std::from_chars(lines[8].data(), lines[8].data() + lines[8].size(), line_count);
    ASSERT_GE(line_count, 1);
    // The file ends right after the kind line of the last record.
    EXPECT_EQ(lines.size(),
              static_cast<std::size_t>(PARAMETER_LINES + LINES_PER_RECORD * line_count));

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Counted from 0: the two titles and the heading just before the first record.
        const bool title_or_heading = i < 2 || i == 9;
        const auto commas = std::count(line.begin(), line.end(), ',');
        EXPECT_EQ(line.find('"'), std::string::npos) << "line " << i + 1;
        EXPECT_EQ(line.find('\t'), std::string::npos) << "line " << i + 1;
        if (title_or_heading) {
            EXPECT_EQ(commas, 0) << "line " << i + 1 << ": " << line;
            continue;
        }
        ASSERT_EQ(commas, 1) << "line " << i + 1 << ": " << line;
        const std::string field = line.substr(0, line.find(','));
        const std::string description = line.substr(line.find(',') + 1);
        EXPECT_NE(description.find_first_not_of(' '), std::string::npos)
            << "line " << i + 1 << " has no description";
        // Each record starts with its label, at indices 10, 15, 20 and so on; a label need not be
        // a number, so the parse below is skipped.
        const bool label_line =
            i >= PARAMETER_LINES && (i - PARAMETER_LINES) % LINES_PER_RECORD == 0;
        if (label_line) continue;
        double value = 0;
        const auto parsed = std::from_chars(field.data(), field.data() + field.size(), value);
        // The number must fill the field up to the comma; even a blank after it fails.
        EXPECT_TRUE(parsed.ec == std::errc() && parsed.ptr == field.data() + field.size())
            << "line " << i + 1 << " does not begin with a number: " << line;
    }
}

// Both bounds are included.
struct Range {
    const char* name;
    double low;
    double high;
};

void expect_within(double value, const Range& range, const std::string& where = "") {
    EXPECT_GE(value, range.low) << range.name << where;
    EXPECT_LE(value, range.high) << range.name << where;
}

struct Record {
    std::string label;
    float surface_m2 = 0;
    float length_m = 0;
    float phi = 0;
    // Starts outside the valid kinds 0 to 2, so a kind that was not read cannot pass for an EXT
    // line.
    std::int16_t kind = -1;
};

TEST(ShippedExample, ProgramReaderTakesPlausibleValuesAndEndsWithTheLastRecord) {
    InputChannel file = memory_input(example());
    InputSource source;
    std::string text;
    auto read_text_line = [&] {
        begin_read(source, file);
        EXPECT_TRUE(read_text(source, text));
    };
    // Reads one value and its description after a single begin_read. The type of the variable
    // selects the reader, and whatever is neither float nor double goes to read_int16.
    auto read_value_line = [&](auto& value) {
        begin_read(source, file);
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(value)>, float>) {
            EXPECT_TRUE(read_single(source, value));
        } else if constexpr (std::is_same_v<std::remove_reference_t<decltype(value)>, double>) {
            EXPECT_TRUE(read_double(source, value));
        } else {
            EXPECT_TRUE(read_int16(source, value));
        }
        EXPECT_TRUE(read_text(source, text));
        EXPECT_FALSE(text.empty());
    };

    read_text_line();
    read_text_line();
    // The variability starts at -1 because 0 is a valid value and would hide a failed read.
    float ks = 0, a = 0, n = 0, variability = -1, v0 = 0, line_count = 0;
    double tolerance = 0;
    read_value_line(ks);
    read_value_line(a);
    read_value_line(n);
    read_value_line(variability);
    read_value_line(v0);
    read_value_line(tolerance);
    read_value_line(line_count);
    read_text_line();

    expect_within(ks, {"KS", 70, 90});
    expect_within(a, {"a", 40, 60});
    expect_within(n, {"n", 0.3, 0.5});
    EXPECT_TRUE(variability == 0 || variability == 1) << variability;
    expect_within(v0, {"v0", 30, 50});
    expect_within(tolerance, {"MIN", 0.01, 1});
    // The count is read as a single, so it must be a whole number before it sizes the records.
    ASSERT_EQ(line_count, std::floor(line_count));
    EXPECT_GE(line_count, 1);

    std::vector<Record> records(static_cast<std::size_t>(line_count));
    for (Record& record : records) {
        begin_read(source, file);
        // The label line has two text fields, label and description, read after one begin_read;
        // the four value lines each begin their own.
        EXPECT_TRUE(read_text(source, record.label));
        EXPECT_TRUE(read_text(source, text));
        read_value_line(record.surface_m2);
        read_value_line(record.length_m);
        read_value_line(record.phi);
        read_value_line(record.kind);
    }
    // Catches lines left over after the last record, which the loop would not notice.
    EXPECT_TRUE(at_end_of_file(file));

    std::set<std::string> labels;
    int kinds[3] = {};
    for (std::size_t k = 0; k < records.size(); ++k) {
        const Record& record = records[k];
        // Here "line" means the record, counted from 1, not a line of the file.
        const std::string where = " of line " + std::to_string(k + 1);
        // Short labels, the same on the console and in the names of the files.
        EXPECT_FALSE(record.label.empty()) << where;
        EXPECT_LE(record.label.size(), 4u) << where;
        EXPECT_EQ(record.label.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
                  std::string::npos)
            << "label" << where << ": \"" << record.label << '"';
        // insert reports false in second when the label is already in the set.
        EXPECT_TRUE(labels.insert(record.label).second) << "label" << where << " repeated";
        expect_within(record.surface_m2, {"surface", 5000, 40000}, where);
        expect_within(record.length_m, {"length", 80, 300}, where);
        expect_within(record.phi, {"PHI", 0.3, 0.8}, where);
        // Fatal, because the kind indexes the three counters on the next line.
        ASSERT_TRUE(record.kind >= 0 && record.kind <= 2) << "kind" << where << ": " << record.kind;
        ++kinds[record.kind];
    }
    // A branch begins with its EXT line, so no INT line gathers from before line 1.
    EXPECT_EQ(records.front().kind, 0);
    // Together these minimums require at least five records, with all three kinds present in the
    // example.
    EXPECT_GE(kinds[0], 2) << "EXT lines";
    EXPECT_GE(kinds[1], 2) << "INT lines";
    EXPECT_GE(kinds[2], 1) << "MAIN lines";
    EXPECT_EQ(records.back().kind, 2) << "the system ends with a MAIN line";
}

}  // namespace
}  // namespace stormsewer
