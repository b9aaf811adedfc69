// Small builders and readers for the end-to-end scenarios: an input system
// in the file layout, and the console split into lines and rows.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "design/line_result.h"
#include "design/shear_design.h"
#include "design/slope_design.h"
#include "design/speed_design.h"
#include "program_run.h"

namespace e2e {

struct SystemLine {
    std::string label;
    std::string surface_m2;
    std::string length_m;
    std::string phi;
    std::string kind;
};

struct SystemFile {
    std::string ks = "80";
    std::string a = "40";
    std::string n = "0.5";
    std::string variability = "0";
    std::string v0 = "40";
    std::string tolerance = "1e30";
    std::vector<SystemLine> lines = {{"A1", "10000", "100", "0.5", "0"}};
    std::string line_count;  // empty: the number of lines

    std::string text() const {
        std::string t = "Test system\r\nsecond title\r\n";
        t += ks + ", KS\r\n" + a + ", a\r\n" + n + ", n\r\n" + variability + ", variability\r\n";
        t += v0 + ", v0\r\n" + tolerance + ", MIN\r\n";
        t += (line_count.empty() ? std::to_string(lines.size()) : line_count) + ", N\r\n";
        t += "Lines\r\n";
        for (const auto& line : lines) {
            t += line.label + ", label\r\n" + line.surface_m2 + ", surface\r\n" + line.length_m +
                 ", length\r\n" + line.phi + ", phi\r\n" + line.kind + ", kind\r\n";
        }
        return t;
    }
};

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// A line written through a mask: same length, blanks where the mask has
// blanks, and digits, points, signs or blanks in the fields.
inline bool matches_mask(const std::string& line, const std::string& mask) {
    if (line.size() != mask.size()) return false;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char c = line[i];
        if (mask[i] == ' ') {
            if (c != ' ') return false;
        } else if (!(c == ' ' || c == '.' || c == '-' || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

inline std::vector<std::string> rows_of(const std::string& text, const std::string& mask) {
    std::vector<std::string> rows;
    for (const auto& line : split_lines(text)) {
        if (matches_mask(line, mask)) rows.push_back(line);
    }
    return rows;
}

inline std::vector<std::string> fields_of(const std::string& row) {
    std::vector<std::string> fields;
    std::istringstream in(row);
    std::string field;
    while (in >> field) fields.push_back(field);
    return fields;
}

inline std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

// The program's own row masks, by the names the scenarios read them with.
inline constexpr const char* SPEED_CONSOLE_ROW = stormsewer::SPEED_CONSOLE_ITERATION_MASK;
inline constexpr const char* SPEED_CONSOLE_DIAMETER_ROW = stormsewer::SPEED_CONSOLE_DIAMETER_MASK;
inline constexpr const char* SPEED_REPORT_ROW = stormsewer::SPEED_REPORT_ITERATION_MASK;
inline constexpr const char* SPEED_REPORT_DIAMETER_ROW = stormsewer::SPEED_REPORT_DIAMETER_MASK;
inline constexpr const char* SHEAR_ROW = stormsewer::SHEAR_ROW_MASK;
inline constexpr const char* LINE_BLOCK_ROW = stormsewer::LINE_BLOCK_MASK;
// Eight values in the nine-field mask: the row ends with the blank before
// the ninth field.
inline const std::string SLOPE_ROW = [] {
    const std::string mask = stormsewer::SLOPE_ROW_MASK;
    return mask.substr(0, mask.rfind(' ') + 1);
}();

}  // namespace e2e
