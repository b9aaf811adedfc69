#include "input/ground_levels.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>

namespace stormsewer {

namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view BLANKS = " \t";
constexpr std::size_t FIELDS_PER_ROW = 3;
constexpr const char* VALUE_NAMES[] = {"ground_up_m", "ground_down_m"};

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

std::string quoted(std::string_view text) {
    std::string words;
    words.reserve(text.size() + 2);
    words.append(1, '"').append(text).append(1, '"');
    return words;
}

// One row of the file by RFC 4180: fields split at commas, a field that
// begins with a quote read up to its closing quote (commas, line ends and
// doubled quotes inside it), the row ended by LF, CR LF or the end of the
// bytes.
struct Row {
    std::size_t line = 0;  // where the row begins
    std::vector<std::string> fields;
    std::string problem;  // a quote out of its place: the row cannot be read
};

class RowReader {
public:
    explicit RowReader(std::string_view bytes) : bytes_(bytes) {
        if (bytes_.substr(0, UTF8_BYTE_ORDER_MARK.size()) == UTF8_BYTE_ORDER_MARK) {
            position_ = UTF8_BYTE_ORDER_MARK.size();
        }
    }

    bool at_end() const { return position_ >= bytes_.size(); }
    // The line the next row would begin on.
    std::size_t next_line() const {
        const bool last_line_open = at_end() && !bytes_.empty() && bytes_.back() != '\n';
        return last_line_open ? line_ + 1 : line_;
    }

    // Whether only empty lines are left.
    bool only_empty_lines_left() const {
        return bytes_.find_first_not_of("\r\n", position_) == std::string_view::npos;
    }

    Row next() {
        Row row;
        row.line = line_;
        while (true) {
            std::string field;
            if (!at_end() && bytes_[position_] == '"') {
                if (!read_quoted(field, row)) return row;
            } else {
                while (!at_end() && bytes_[position_] != ',' && !at_line_end()) {
                    field += bytes_[position_++];
                }
            }
            row.fields.push_back(std::move(field));
            if (at_end()) return row;
            if (bytes_[position_] == ',') {
                ++position_;
                continue;
            }
            position_ += bytes_[position_] == '\r' ? 2 : 1;
            ++line_;
            return row;
        }
    }

private:
    bool at_line_end() const {
        return bytes_[position_] == '\n' ||
               (bytes_[position_] == '\r' && position_ + 1 < bytes_.size() &&
                bytes_[position_ + 1] == '\n');
    }

    // From the opening quote to just after the closing one, after which only
    // a comma or a line end may come. False, with the row's problem, when
    // the quote is not closed or more of the field follows it.
    bool read_quoted(std::string& field, Row& row) {
        ++position_;
        while (true) {
            if (at_end()) {
                row.problem = "a quoted field is not closed: its closing quote is missing";
                return false;
            }
            const char character = bytes_[position_++];
            if (character == '"') {
                if (at_end() || bytes_[position_] != '"') break;
                ++position_;
            } else if (character == '\n') {
                ++line_;
            }
            field += character;
        }
        if (at_end() || bytes_[position_] == ',' || at_line_end()) return true;
        row.problem = "a quoted field goes on after its closing quote";
        return false;
    }

    std::string_view bytes_;
    std::size_t position_ = 0;
    std::size_t line_ = 1;
};

// A level in m: a decimal number with a decimal point, blanks at either end
// not counted. Empty on success, otherwise what is wrong with it.
std::string read_level(std::string_view field, double& value) {
    const std::string_view text = trimmed(field);
    if (text.empty()) return "is empty";
    if (text.find(',') != std::string_view::npos) {
        return quoted(field) + " has a decimal comma; write a decimal point";
    }
    const char* first = text.data();
    const char* last = first + text.size();
    // "+101.5" is as good as "101.5" (the conversion itself takes no plus).
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (first == last || error != std::errc() || end != last || !std::isfinite(value)) {
        return quoted(field) + " is not a number";
    }
    return {};
}

std::string field_count_problem(std::size_t count) {
    std::string problem = std::to_string(count) + (count == 1 ? " field" : " fields") +
                          ", not 3 (" + std::string(GROUND_LEVELS_HEADER) + ")";
    if (count > FIELDS_PER_ROW) {
        problem += ": a decimal comma splits a number in two; write a decimal point";
    }
    return problem;
}

std::string line_named(std::size_t k, const LineStorage& storage) {
    return "line " + std::to_string(k) + " (" + storage.record(k).label + ")";
}

}  // namespace

GroundLevelsRead read_ground_levels(std::string_view bytes, const LineStorage& storage) {
    GroundLevelsRead read;
    auto problem = [&read](std::size_t line, std::string message) {
        read.problems.push_back({line, std::move(message)});
    };
    RowReader rows(bytes);
    const std::string header_wanted =
        "the first line must be the header " + std::string(GROUND_LEVELS_HEADER);
    if (rows.at_end()) {
        problem(1, "the file is empty: " + header_wanted);
        return read;
    }
    const Row header = rows.next();
    const bool header_fits = header.problem.empty() && header.fields.size() == FIELDS_PER_ROW &&
                             trimmed(header.fields[0]) == "label" &&
                             trimmed(header.fields[1]) == VALUE_NAMES[0] &&
                             trimmed(header.fields[2]) == VALUE_NAMES[1];
    if (!header_fits) {
        problem(header.line, header_wanted);
        return read;
    }

    read.levels.reserve(storage.size());
    std::size_t k = 0;  // the line of the system of the latest row
    bool out_of_step = false;
    // What puts the rows out of step with the lines is told, and ends the reading.
    auto out_of_step_at = [&](std::size_t line, std::string message) {
        problem(line, std::move(message));
        out_of_step = true;
    };
    while (!out_of_step && !rows.only_empty_lines_left()) {
        const Row row = rows.next();
        if (!row.problem.empty()) {
            out_of_step_at(row.line, row.problem);
            continue;
        }
        ++k;
        if (k > storage.size()) {
            out_of_step_at(row.line, "a row too many: the system has " +
                                         std::to_string(storage.size()) + " lines, the last " +
                                         storage.record(storage.size()).label);
            continue;
        }
        const std::string_view label = trimmed(row.fields[0]);
        if (row.fields.size() == 1 && label.empty()) {
            out_of_step_at(row.line, "an empty line where the row of " + line_named(k, storage) +
                                         " is expected");
            continue;
        }
        if (label != trimmed(storage.record(k).label)) {
            out_of_step_at(row.line, "the label " + quoted(row.fields[0]) + " is not that of " +
                                         line_named(k, storage) +
                                         ": one row a line, in the order of the system file");
            continue;
        }
        if (row.fields.size() != FIELDS_PER_ROW) {
            problem(row.line, field_count_problem(row.fields.size()));
            continue;
        }
        GroundLevels levels;
        double* values[] = {&levels.up_m, &levels.down_m};
        bool all_read = true;
        for (std::size_t v = 0; v < 2; ++v) {
            const std::string wrong = read_level(row.fields[v + 1], *values[v]);
            if (wrong.empty()) continue;
            problem(row.line,
                    std::string(VALUE_NAMES[v]) + " of " + storage.record(k).label + " " + wrong);
            all_read = false;
        }
        if (all_read) read.levels.push_back(levels);
    }
    if (!out_of_step && k < storage.size()) {
        problem(rows.next_line(), "no row for " + line_named(k + 1, storage) +
                                      (k + 1 < storage.size() ? " and the lines after it" : "") +
                                      ": the system has " + std::to_string(storage.size()) +
                                      " lines, the file " + std::to_string(k) +
                                      (k == 1 ? " row" : " rows"));
    }
    if (!read.problems.empty()) read.levels.clear();
    return read;
}

}  // namespace stormsewer
