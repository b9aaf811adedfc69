// The SWMM 5 engine run on an exported input file, and what its report
// tells: the problems it found, the continuity errors, and its tables of the
// input as it read it and of the results. The build names the engine in
// STORMSEWER_SWMM_ENGINE_PATH: runswmm on the PATH or one built from the
// source beside the project, or none.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "support/file_bytes.h"

namespace stormsewer::testing_support {

inline constexpr const char* NO_SWMM_ENGINE =
    "no SWMM engine to run the exported file: put runswmm (SWMM 5.2) on the PATH, or the "
    "SWMM 5.2.4 source in ../shared/swmm-5.2.4 beside the project, and configure the build "
    "again";

inline std::string swmm_engine() { return STORMSEWER_SWMM_ENGINE_PATH; }

// Where CI names STORMSEWER_SWMM_REQUIRED, a missing engine fails the test
// rather than skipping it.
#define SKIP_WITHOUT_SWMM_ENGINE()                                                  \
    do {                                                                            \
        if (::stormsewer::testing_support::swmm_engine().empty()) {                 \
            if (std::getenv("STORMSEWER_SWMM_REQUIRED") != nullptr) {               \
                FAIL() << ::stormsewer::testing_support::NO_SWMM_ENGINE;            \
            }                                                                       \
            GTEST_SKIP() << ::stormsewer::testing_support::NO_SWMM_ENGINE;          \
        }                                                                           \
    } while (false)

// A number of the report, read the same whatever the locale; none when the
// text is not one.
inline std::optional<double> report_number(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

inline std::vector<std::string> words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> found;
    for (std::string word; stream >> word;) found.push_back(word);
    return found;
}

struct SwmmRun {
    int exit_status = -1;
    std::string console;
    std::string report;
    std::vector<std::string> report_lines;

    // The lines of the report and of the console that tell an error or a
    // warning.
    std::vector<std::string> problems() const {
        std::vector<std::string> found;
        for (const std::string& line : report_lines) {
            if (line.find("ERROR") != std::string::npos ||
                line.find("WARNING") != std::string::npos) {
                found.push_back(line);
            }
        }
        if (console.find("There are errors") != std::string::npos ||
            console.find("There are warnings") != std::string::npos) {
            found.push_back(console);
        }
        return found;
    }

    // A figure of the report's continuity block with this title ("Runoff
    // Quantity Continuity", "Flow Routing Continuity"): the last number of
    // its line `item` ("Final Stored Volume": in 10^6 l).
    std::optional<double> continuity_value(const std::string& block, const std::string& item) const {
        bool in_block = false;
        for (const std::string& line : report_lines) {
            if (line.find(block) != std::string::npos) in_block = true;
            if (in_block && line.find(item) != std::string::npos) {
                return report_number(words(line).back());
            }
        }
        return std::nullopt;
    }
    std::optional<double> continuity_error(const std::string& block) const {
        return continuity_value(block, "Continuity Error (%)");
    }

    // The rows of a table of the report, by their first word: the lines
    // after the table's last rule of dashes, up to the first blank line.
    std::map<std::string, std::vector<std::string>> table(const std::string& title) const {
        std::map<std::string, std::vector<std::string>> rows;
        std::size_t at = 0;
        while (at < report_lines.size() && words(report_lines[at]) != words(title)) ++at;
        bool after_rule = false;
        std::vector<std::vector<std::string>> found;
        for (++at; at < report_lines.size(); ++at) {
            const std::vector<std::string> row = words(report_lines[at]);
            if (row.empty()) {
                if (!found.empty()) break;
                continue;
            }
            if (row.size() == 1 && row[0].find_first_not_of('-') == std::string::npos) {
                found.clear();
                after_rule = true;
                continue;
            }
            if (after_rule) found.push_back(row);
        }
        for (const auto& row : found) rows[row[0]] = row;
        return rows;
    }
};

// Runs the engine on `input` in its folder: input.rpt and input.out beside it.
inline SwmmRun run_swmm(const std::filesystem::path& input) {
    SwmmRun run;
    const std::filesystem::path report = std::filesystem::path(input).replace_extension(".rpt");
    const std::filesystem::path output = std::filesystem::path(input).replace_extension(".out");
    const std::filesystem::path console = std::filesystem::path(input).replace_extension(".console");
    const std::string command = "timeout 300 '" + swmm_engine() + "' '" + input.string() + "' '" +
                                report.string() + "' '" + output.string() + "' > '" +
                                console.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.console = file_bytes(console);
    run.report = file_bytes(report);
    std::istringstream lines(run.report);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        run.report_lines.push_back(line);
    }
    return run;
}

// A run that the engine ends well: status 0, no error or warning, both
// continuity errors within 1 %.
inline void expect_clean_run(const SwmmRun& run) {
    EXPECT_EQ(run.exit_status, 0) << run.console;
    EXPECT_FALSE(run.report.empty()) << run.console;
    const std::vector<std::string> problems = run.problems();
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems, the first: " << problems.front();
    for (const char* block : {"Runoff Quantity Continuity", "Flow Routing Continuity"}) {
        const std::optional<double> error = run.continuity_error(block);
        ASSERT_TRUE(error.has_value()) << block << " not in the report";
        EXPECT_LE(std::abs(*error), 1.0) << block;
    }
}

// The column `column` of a table's row, as a number.
inline double cell(const std::vector<std::string>& row, std::size_t column) {
    EXPECT_LT(column, row.size());
    if (column >= row.size()) return 0;
    const std::optional<double> value = report_number(row[column]);
    EXPECT_TRUE(value.has_value()) << row[column];
    return value.value_or(0);
}

// The sections of an input file, each a list of rows of words, comments and
// blank lines left out.
inline std::map<std::string, std::vector<std::vector<std::string>>> inp_sections(
    const std::string& text) {
    std::map<std::string, std::vector<std::vector<std::string>>> sections;
    std::istringstream lines(text);
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> row = words(line.substr(0, line.find(';')));
        if (row.empty()) continue;
        if (row[0].front() == '[') {
            section = row[0];
            sections[section];
        } else {
            sections[section].push_back(row);
        }
    }
    return sections;
}

// What a line of the system should be in the engine's tables of the input.
struct DesignedLine {
    std::string id;       // of its conduit and of the junction at its upstream end
    std::string to_node;  // the junction or the outfall it ends at
    double length_m = 0;
    double diameter_m = 0;
    double fall_m = 0;  // i L
    double roughness = 0;
    double surface_ha = 0;  // 0: no subcatchment
    double impervious_percent = 0;
    double junction_invert_m = 0;
    double junction_depth_m = 0;
    std::optional<double> outfall_invert_m;
};

inline constexpr const char* SURFACE_SUFFIX = "_surface";
inline constexpr const char* OUTFALL_SUFFIX = "_outfall";

// The engine's tables of the input (the report's echo) hold every line as
// designed, to the decimals they print, and nothing more.
inline void expect_as_designed(const SwmmRun& run, const std::vector<DesignedLine>& lines) {
    const auto subcatchments = run.table("Subcatchment Summary");
    const auto nodes = run.table("Node Summary");
    const auto links = run.table("Link Summary");
    const auto sections = run.table("Cross Section Summary");
    std::size_t surfaces = 0;
    std::size_t outfalls = 0;
    for (const DesignedLine& line : lines) {
        SCOPED_TRACE("line " + line.id);
        ASSERT_EQ(links.count(line.id), 1u);
        const std::vector<std::string>& link = links.at(line.id);
        ASSERT_EQ(link.size(), 7u);
        EXPECT_EQ(link[1], line.id);
        EXPECT_EQ(link[2], line.to_node);
        EXPECT_EQ(link[3], "CONDUIT");
        EXPECT_NEAR(cell(link, 4), line.length_m, 0.051);
        const double slope_percent =
            100 * line.fall_m / std::sqrt(line.length_m * line.length_m - line.fall_m * line.fall_m);
        EXPECT_NEAR(cell(link, 5), slope_percent, 0.00006 + 100 * 2e-4 / line.length_m);
        EXPECT_NEAR(cell(link, 6), line.roughness, 0.00006);

        ASSERT_EQ(sections.count(line.id), 1u);
        EXPECT_EQ(sections.at(line.id)[1], "CIRCULAR");
        EXPECT_NEAR(cell(sections.at(line.id), 2), line.diameter_m, 0.0051);

        ASSERT_EQ(nodes.count(line.id), 1u);
        EXPECT_EQ(nodes.at(line.id)[1], "JUNCTION");
        EXPECT_NEAR(cell(nodes.at(line.id), 2), line.junction_invert_m, 0.0051);
        EXPECT_NEAR(cell(nodes.at(line.id), 3), line.junction_depth_m, 0.0051);
        if (line.outfall_invert_m) {
            ++outfalls;
            ASSERT_EQ(nodes.count(line.to_node), 1u);
            EXPECT_EQ(nodes.at(line.to_node)[1], "OUTFALL");
            EXPECT_NEAR(cell(nodes.at(line.to_node), 2), *line.outfall_invert_m, 0.0051);
        }
        if (line.surface_ha > 0) {
            ++surfaces;
            const std::string id = line.id + SURFACE_SUFFIX;
            ASSERT_EQ(subcatchments.count(id), 1u);
            const std::vector<std::string>& surface = subcatchments.at(id);
            ASSERT_EQ(surface.size(), 7u);
            EXPECT_NEAR(cell(surface, 1), line.surface_ha, 0.0051);
            EXPECT_NEAR(cell(surface, 3), line.impervious_percent, 0.0051);
            EXPECT_EQ(surface[6], line.id);
        }
    }
    EXPECT_EQ(links.size(), lines.size());
    EXPECT_EQ(sections.size(), lines.size());
    EXPECT_EQ(nodes.size(), lines.size() + outfalls);
    EXPECT_EQ(subcatchments.size(), surfaces);
}

}  // namespace stormsewer::testing_support
