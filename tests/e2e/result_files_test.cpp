// The results table (--csv) and the profile drawing (--plot) written beside
// the report after a complete design, read back and checked against what the
// run itself showed; and what a failed write of them leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "scenario_support.h"
#include "text/numeric_mask.h"
#include "text/shortest_decimal.h"
#include "text/text_channel.h"

namespace {

using namespace e2e;

constexpr const char* HEADER =
    "label,kind,length_m,surface_total_m2,diameter_m,fill_ratio,speed_m_s,flow_l_s,slope,"
    "shear_stress_n_m2";
constexpr const char* SUMMARY_MASK =
    "#######.## ########.## ##.### ####.## ###.### ###.## ##.##### ##.###";

// RFC 4180: records end with CR LF; a quoted field may hold commas, CR, LF
// and doubled quotes. Fails the test on anything else.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    std::size_t at = 0;
    bool quoted = false;
    while (at < text.size()) {
        const char c = text[at];
        if (field.empty() && !quoted && c == '"' &&
            (at == 0 || text[at - 1] == ',' || text[at - 1] == '\n')) {
            quoted = true;
            ++at;
            std::string inside;
            while (true) {
                EXPECT_LT(at, text.size()) << "unclosed quote";
                if (at >= text.size()) return records;
                if (text[at] == '"') {
                    if (at + 1 < text.size() && text[at + 1] == '"') {
                        inside += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                inside += text[at++];
            }
            field = inside;
            continue;
        }
        if (c == ',') {
            record.push_back(field);
            field.clear();
            quoted = false;
            ++at;
        } else if (c == '\r') {
            EXPECT_EQ('\n', text[at + 1]) << "a record ends with CR LF";
            record.push_back(field);
            records.push_back(record);
            record.clear();
            field.clear();
            quoted = false;
            at += 2;
        } else {
            EXPECT_FALSE(quoted) << "text after a closing quote";
            EXPECT_NE('\n', c) << "a bare LF outside quotes";
            EXPECT_NE('"', c) << "a quote inside an unquoted field";
            field += c;
            ++at;
        }
    }
    EXPECT_TRUE(record.empty() && field.empty()) << "the last record lacks its CR LF";
    return records;
}

// A value of the table read back as a single: it must be the shortest
// decimal of that single.
float single_of(const std::string& text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    EXPECT_EQ(text, stormsewer::shortest_decimal(value)) << "not the shortest form";
    return value;
}

// S tot. in m^2: a single, as an engineer reads it (18500, not the
// 18500.00023841858 that 10000 times the single in hectares is).
double square_metres_of(const std::string& text) { return single_of(text); }

// The summary row that the values of a table row give through the
// summary's mask.
std::string summary_row_of(const std::vector<std::string>& row) {
    using namespace stormsewer;
    TextChannel channel = memory_channel();
    write_text(channel, "    ", Separator::stay);
    write_text(channel, row[0], Separator::stay);
    write_masked_row(channel, SUMMARY_MASK,
                     {single_value(single_of(row[2])), double_value(square_metres_of(row[3])),
                      single_value(single_of(row[4])), single_value(single_of(row[5])),
                      single_value(single_of(row[6])), single_value(single_of(row[7])),
                      single_value(single_of(row[8])), single_value(single_of(row[9]))});
    return channel.pending;
}

std::map<std::string, std::string> example_files() {
    return {{"input_system.dat", shipped("input_system.dat")},
            {"circular_duct.dat", shipped("circular_duct.dat")}};
}

std::string example_answers(const std::string& mode) {
    return file_bytes(source_dir() / "tests" / "e2e" / "answers" /
                      ("example_mode" + mode + ".txt"));
}

struct ExampleMode {
    std::string mode;
    std::size_t fixed_column;  // of the table: the value typed for every line
    float fixed_value;
};

void PrintTo(const ExampleMode& c, std::ostream* out) { *out << "mode " << c.mode; }

// The numbers typed in an answers file.
std::vector<float> typed_numbers(const std::string& answers) {
    std::vector<float> numbers;
    for (const std::string& field : fields_of(answers)) {
        float value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (error == std::errc() && end == field.data() + field.size()) numbers.push_back(value);
    }
    return numbers;
}

class ResultFilesOfTheExample : public ::testing::TestWithParam<ExampleMode> {};

TEST_P(ResultFilesOfTheExample, TableHoldsWhatTheRunStoredAndNothingElseChanges) {
    const std::string mode = GetParam().mode;
    const auto plain = run_program("results_plain_" + mode, example_files(), example_answers(mode));
    const auto run =
        run_program("results_" + mode, example_files(), example_answers(mode), {"--csv", "--plot"});
    ASSERT_EQ(0, plain.exit_status) << plain.errors;
    ASSERT_EQ(0, run.exit_status) << run.errors;
    EXPECT_EQ("", run.errors);

    // Console, report and copy: the same bytes as without the options.
    EXPECT_EQ(plain.console, run.console);
    const std::string report = run.file("line_from_A1_to_M2.txt");
    EXPECT_EQ(plain.file("line_from_A1_to_M2.txt"), report);
    EXPECT_EQ(plain.file("input_system_from_A1_to_M2.dat"),
              run.file("input_system_from_A1_to_M2.dat"));
    EXPECT_FALSE(plain.has_file("line_from_A1_to_M2.csv"));
    EXPECT_FALSE(plain.has_file("line_from_A1_to_M2.svg"));

    const auto table = parse_csv(run.file("line_from_A1_to_M2.csv"));
    ASSERT_EQ(9u, table.size());
    EXPECT_EQ(std::string(HEADER) + "\r\n",
              run.file("line_from_A1_to_M2.csv").substr(0, std::strlen(HEADER) + 2));
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"A1", "EXT"}, {"A2", "INT"}, {"A3", "INT"},  {"B1", "EXT"},
        {"B2", "INT"}, {"B3", "INT"}, {"M1", "MAIN"}, {"M2", "MAIN"}};
    const float lengths[] = {140, 110, 135, 95, 180, 160, 210, 265};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto& row = table[k + 1];
        ASSERT_EQ(10u, row.size());
        EXPECT_EQ(lines[k].first, row[0]);
        EXPECT_EQ(lines[k].second, row[1]);
        EXPECT_EQ(lengths[k], single_of(row[2]));
        // Read back as singles and written through the summary's mask, the
        // values give the summary row of the report, byte for byte.
        const std::string summary_row = summary_row_of(row);
        EXPECT_NE(report.find("\r\n" + summary_row), std::string::npos) << summary_row;
        // The fixed value and the diameter are stored as typed: bit for bit.
        EXPECT_EQ(GetParam().fixed_value, single_of(row[GetParam().fixed_column])) << row[0];
        const auto typed = typed_numbers(example_answers(mode));
        EXPECT_NE(std::find(typed.begin(), typed.end(), single_of(row[4])), typed.end()) << row[4];
    }

    const std::string svg = run.file("line_from_A1_to_M2.svg");
    for (const auto& [label, kind] : lines) {
        EXPECT_EQ(1u, count_of(svg, "data-line=\"" + label + "\"")) << label;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ResultFilesOfTheExample,
                         ::testing::Values(ExampleMode{"1", 6, 1.0f}, ExampleMode{"2", 9, 2.0f},
                                           ExampleMode{"3", 8, 0.005f}),
                         [](const auto& test_info) { return "Mode" + test_info.param.mode; });

// Three lines designed at 1 m/s with D = 1, one iteration each.
const std::string THREE_LINE_ANSWERS = "\n\n1\n" + [] {
    std::string per_line;
    for (int k = 0; k < 3; ++k) per_line += "\n1\n\n1\n1\n\n";
    return per_line;
}() + "\n";

SystemFile labelled_system(std::vector<std::string> labels) {
    SystemFile system;
    system.lines = {{labels[0], "10000", "100", "0.5", "0"},
                    {labels[1], "5000", "120", "0.5", "1"},
                    {labels[2], "8000", "90", "0.6", "9"}};
    return system;
}

TEST(ResultFiles, LabelsWithCommasAndQuotesComeBackAsRead) {
    // A label quoted in the system file may hold a comma; a quote inside a
    // label is kept as it stands.
    const auto run =
        run_program("results_labels",
                    {{"input_system.dat", labelled_system({"\"A,1\"", "B\"2\"", "C & <3>"}).text()},
                     {"circular_duct.dat", shipped("circular_duct.dat")}},
                    THREE_LINE_ANSWERS, {"--csv", "--plot"});
    ASSERT_EQ(0, run.exit_status) << run.errors;
    const std::string stem = "line_from_A,1_to_C & _3_";  // < and > are not for file names
    const auto table = parse_csv(run.file(stem + ".csv"));
    ASSERT_EQ(4u, table.size());
    EXPECT_EQ("A,1", table[1][0]);
    EXPECT_EQ("B\"2\"", table[2][0]);
    EXPECT_EQ("C & <3>", table[3][0]);
    EXPECT_EQ("9", table[3][1]);  // another kind: its number as read
    const std::string report = run.file(stem + ".txt");
    for (std::size_t k = 1; k < table.size(); ++k) {
        EXPECT_NE(report.find("\r\n" + summary_row_of(table[k])), std::string::npos) << table[k][0];
    }
    const std::string svg = run.file(stem + ".svg");
    EXPECT_EQ(1u, count_of(svg, "data-line=\"A,1\""));
    EXPECT_EQ(1u, count_of(svg, "data-line=\"B&quot;2&quot;\""));
    EXPECT_EQ(1u, count_of(svg, "data-line=\"C &amp; &lt;3&gt;\""));
    EXPECT_NE(svg.find(">Test system</text>"), std::string::npos);
    EXPECT_NE(svg.find(">second title</text>"), std::string::npos);
}

TEST(ResultFiles, AFileThatCannotBeWrittenEndsWithStatusOneAndKeepsTheRest) {
    const SystemFile system = labelled_system({"A1", "A2", "A3"});
    for (const std::string blocked : {"csv", "svg"}) {
        const std::string name = "line_from_A1_to_A3." + blocked;
        const std::string other =
            blocked == "csv" ? "line_from_A1_to_A3.svg" : "line_from_A1_to_A3.csv";
        const auto run = run_program("results_blocked_" + blocked,
                                     {{"input_system.dat", system.text()},
                                      {"circular_duct.dat", shipped("circular_duct.dat")},
                                      {name, FOLDER}},  // a folder holds the name
                                     THREE_LINE_ANSWERS, {"--plot", "--csv"});
        EXPECT_EQ(1, run.exit_status);
        // After the warning the check gives for the kind 9 of A3, one message
        // names the file.
        const std::string message = "stormsewer: cannot write " + name + ": ";
        EXPECT_NE(std::string::npos, run.errors.find("\n" + message)) << run.errors;
        EXPECT_EQ(1u, count_of(run.errors, "cannot write"));
        EXPECT_EQ(2u, count_of(run.errors, "\n"));
        const auto files = run.files();
        // The report, the copy and the other file are whole; no temporary is left.
        std::vector<std::string> names;
        for (const auto& [file, bytes] : files) names.push_back(file);
        EXPECT_EQ(
            std::vector<std::string>({"circular_duct.dat", "input_system.dat",
                                      "input_system_from_A1_to_A3.dat", "line_from_A1_to_A3.csv",
                                      "line_from_A1_to_A3.svg", "line_from_A1_to_A3.txt"}),
            names);
        EXPECT_EQ(FOLDER, files.at(name));
        EXPECT_NE(run.file("line_from_A1_to_A3.txt").find("Weighted mean of y/D"),
                  std::string::npos);
        EXPECT_EQ(system.text(), run.file("input_system_from_A1_to_A3.dat"));
        EXPECT_NE(run.file(other).size(), 0u);
    }
}

TEST(ResultFiles, NoneAfterARunThatStopped) {
    // The answers end in the second line.
    const auto run = run_program("results_stopped",
                                 {{"input_system.dat", labelled_system({"A1", "A2", "A3"}).text()},
                                  {"circular_duct.dat", shipped("circular_duct.dat")}},
                                 "\n\n1\n\n1\n\n1\n1\n\n\n", {"--csv", "--plot"});
    EXPECT_EQ(1, run.exit_status);
    EXPECT_FALSE(run.has_file("line_from_A1_to_A3.csv"));
    EXPECT_FALSE(run.has_file("line_from_A1_to_A3.svg"));
    EXPECT_TRUE(run.has_file("line_from_A1_to_A3.txt"));
}

}  // namespace

namespace {

TEST(ResultFiles, EachOptionWritesItsOwnFileOnly) {
    const struct {
        std::vector<std::string> arguments;
        bool csv;
        bool svg;
    } cases[] = {{{"--csv"}, true, false}, {{"--plot"}, false, true}, {{}, false, false}};
    for (const auto& c : cases) {
        const auto run =
            run_program(std::string("results_only") + (c.csv ? "_csv" : "") + (c.svg ? "_svg" : ""),
                        {{"input_system.dat", labelled_system({"A1", "A2", "A3"}).text()},
                         {"circular_duct.dat", shipped("circular_duct.dat")}},
                        THREE_LINE_ANSWERS, c.arguments);
        EXPECT_EQ(0, run.exit_status) << run.errors;
        EXPECT_EQ(c.csv, run.has_file("line_from_A1_to_A3.csv")) << c.csv << c.svg;
        EXPECT_EQ(c.svg, run.has_file("line_from_A1_to_A3.svg")) << c.csv << c.svg;
        // Beside the two input files, the report and the copy: nothing else.
        EXPECT_EQ(4u + c.csv + c.svg, run.files().size()) << c.csv << c.svg;
    }
}

}  // namespace
