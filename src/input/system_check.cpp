// Checking a system file reads it as a run does: one read per line of the
// layout, begun with begin_read and made of the same fields, converted by the
// same conversions. Around each read the reader notes where it stood, so a
// field that comes from another line than the layout gives it (a comma too
// many, a missing description, an empty line) is told at the line where the
// shift begins. After a shift every later field is out of step, so the
// records after it are not judged.
#include "input/system_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "input/duct_table.h"
#include "input/file_name_label.h"
#include "text/field_reader.h"
#include "text/input_channel.h"
#include "text/line_index.h"
#include "text/shortest_decimal.h"

namespace stormsewer {

namespace {

constexpr int DUCT_VALUES = DUCT_ROWS * DUCT_COLUMNS;
constexpr const char* SHIFT_CONSEQUENCE = "and every later field shifts";

// One read of a line of the layout (one or two fields), with the line each
// field came from.
struct LineRead {
    static constexpr std::size_t MOST_FIELDS = 2;
    std::size_t line = 0;  // the line the layout gives this read
    std::size_t field_count = 0;
    std::array<ScannedField, MOST_FIELDS> fields;
    std::array<std::size_t, MOST_FIELDS> field_lines{};
    std::uint64_t end = 0;  // where the next read begins
};

// What a problem names: a fixed text ("KS", "the first title"), or a part
// of a record ("the surface of record 3 (A3)"). Put into words only when a
// problem is told, so that a clean record costs no text.
class Subject {
public:
    Subject(const char* whole) : part_(whole) {}
    Subject(std::string_view before, std::uint64_t record, const std::string* label = nullptr)
        : part_(before), record_(record), label_(label) {}

    std::string text() const {
        std::string words(part_);
        if (record_ == 0) return words;
        words += "record " + std::to_string(record_);
        if (label_ != nullptr) words += " (" + *label_ + ")";
        return words;
    }

private:
    std::string_view part_;               // the whole text, or what comes before the record
    std::uint64_t record_ = 0;            // 0: no record
    const std::string* label_ = nullptr;  // after the record's number, when given
};

bool is_digit(char character) { return character >= '0' && character <= '9'; }

bool is_blank_text(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// A number field that is a number as a whole (the reader takes the longest
// leading number and drops the rest, so "2.5m" reads 2.5 but is not one):
// a sign, digits with a point, an exponent; or &H, &O, &B and digits.
bool is_whole_number(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at < text.size() && text[at] == '&') {
        ++at;
        unsigned base = 8;
        if (at < text.size()) {
            const char prefix = text[at];
            if (prefix == 'H' || prefix == 'h') base = 16;
            if (prefix == 'B' || prefix == 'b') base = 2;
            if (base != 8 || prefix == 'O' || prefix == 'o') ++at;
        }
        const std::size_t digits = at;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            unsigned digit = 99;
            if (is_digit(c)) digit = static_cast<unsigned>(c - '0');
            if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
            if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
            if (digit >= base) return false;
        }
        return at > digits;
    }
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    bool any_digit = false;
    const auto skip_digits = [&] {
        while (at < text.size() && is_digit(text[at])) {
            any_digit = true;
            ++at;
        }
    };
    skip_digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        skip_digits();
    }
    if (!any_digit) return false;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (at == text.size() || !is_digit(text[at])) return false;
        while (at < text.size() && is_digit(text[at])) ++at;
    }
    return at == text.size();
}

// "0,65": a whole number, a comma and a digit at once, at the start of the
// line. Gives the value as written, up to the next delimiter.
std::string decimal_comma(std::string_view line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos) return {};
    const std::size_t start = at;
    if (line[at] == '+' || line[at] == '-') ++at;
    const std::size_t digits = at;
    while (at < line.size() && is_digit(line[at])) ++at;
    if (at == digits || at + 1 >= line.size() || line[at] != ',' || !is_digit(line[at + 1])) {
        return {};
    }
    ++at;
    while (at < line.size() && is_digit(line[at])) ++at;
    return std::string(line.substr(start, at - start));
}

std::string quoted(std::string_view text) {
    std::string shown = "\"";
    for (char character : text) {
        const auto code = static_cast<unsigned char>(character);
        if (code < 32 || code == 127) {
            constexpr const char* HEX = "0123456789ABCDEF";
            shown += "\\x";
            shown += HEX[code >> 4];
            shown += HEX[code & 15];
        } else {
            shown += character;
        }
    }
    return shown + "\"";
}

// The description of a value or label line: what follows its first comma,
// without the blanks around it.
std::string_view description_of(std::string_view line) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return {};
    std::string_view text = line.substr(comma + 1);
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool holds_word(std::string_view text, std::string_view word) {
    const auto is_word_character = [](char c) {
        return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        const bool starts = at == 0 || !is_word_character(text[at - 1]);
        const std::size_t end = at + word.size();
        if (starts && (end == text.size() || !is_word_character(text[end]))) return true;
    }
    return false;
}

// A line of the layout that may be the one missing: what it holds, a value
// line that fits it (put back in its place to try), and how to tell its
// description: as the same line of a record read in step has it, or else
// by a word it holds (a parameter's symbol, "surface").
struct LayoutRole {
    std::string what;
    std::string stand_in;
    std::string keyword;
    std::string reference;

    bool fits(std::string_view description) const {
        if (!reference.empty()) return description == reference;
        return keyword.empty() || holds_word(description, keyword);
    }
};

// What a line of the layout holds: a text alone (a title, the heading), a
// label and its description, or a number and its description.
enum class LineShape { text, label, value };

// Reads the bytes it holds (taken, not copied: a system file may be large)
// and indexes their lines.
class LayoutReader {
public:
    explicit LayoutReader(std::string bytes)
        : file_(memory_input(std::move(bytes))), index_(file_.buffer) {}
    LayoutReader(const LayoutReader&) = delete;
    LayoutReader& operator=(const LayoutReader&) = delete;

    const LineIndex& index() const { return index_; }
    // The bytes read, given back once the reading is over.
    std::string release_bytes() { return std::move(file_.buffer); }

    // A text after the first field is a description: unless it is to be
    // kept, it is skipped, its field telling only whether it was there.
    const LineRead& read(std::size_t line, std::initializer_list<FieldType> types,
                         bool keep_descriptions = false) {
        read_.line = line;
        read_.field_count = 0;
        begin_read(source_, file_);
        for (FieldType type : types) {
            ScannedField& field = read_.fields[read_.field_count];
            read_.field_lines[read_.field_count] = index_.line_of(read_offset(file_));
            if (read_.field_count > 0 && type == FieldType::text && !keep_descriptions) {
                field.characters.clear();
                field.real = false;
                field.ended = !skip_text(source_);
            } else {
                scan_field(source_, type, field);
            }
            ++read_.field_count;
        }
        read_.end = read_offset(file_);
        return read_;
    }

    bool at_end() const { return at_end_of_file(file_); }
    std::string_view bytes() const { return file_.buffer; }
    std::uint64_t offset() const { return read_offset(file_); }

private:
    InputChannel file_;  // before the index, which looks into its bytes
    LineIndex index_;
    InputSource source_;
    LineRead read_;  // the last read, its fields' storage kept for the next
};

// Whether a check looks for the line missing where the fields shift: a
// check of the file with a line put back to try does not.
enum class MissingLines { looked_for, not_looked_for };

class SystemChecker {
public:
    // `repeated`, when given: the hashes of labels that a first check found
    // more than once, sorted; the labels of these hashes are kept and those
    // used twice told. Without it, the hashes of all labels are kept.
    SystemChecker(std::string bytes, KeptRecords kept,
                  MissingLines missing = MissingLines::looked_for,
                  const std::vector<std::uint64_t>* repeated = nullptr)
        : reader_(std::move(bytes)), kept_(kept), missing_(missing), repeated_(repeated) {}

    SystemCheck run() {
        read_in_step_ = read_header() && read_records();
        return std::move(check_);
    }
    std::string release_bytes() { return reader_.release_bytes(); }

    // The hashes that more than one label of the records has, sorted: none
    // when no label is used twice. The hashes of the labels go.
    std::vector<std::uint64_t> repeated_label_hashes() {
        std::vector<std::uint64_t> hashes = std::move(label_hashes_);
        std::sort(hashes.begin(), hashes.end());
        std::vector<std::uint64_t> repeated;
        for (std::size_t i = 1; i < hashes.size(); ++i) {
            if (hashes[i] == hashes[i - 1] && (repeated.empty() || repeated.back() != hashes[i]))
                repeated.push_back(hashes[i]);
        }
        return repeated;
    }

    // After run: every record was read in step with the layout.
    bool read_in_step() const { return read_in_step_; }

private:
    void problem(std::size_t line, std::string message) {
        check_.problems.push_back({line, std::move(message), Severity::error});
    }
    void warning(std::size_t line, std::string message) {
        check_.problems.push_back({line, std::move(message), Severity::warning});
    }

    std::size_t line_count() const { return reader_.index().line_count(); }

    // Every field of the read from its own line, and nothing of that line left.
    bool reads_in_step(const LineRead& read) const {
        for (std::size_t i = 1; i < read.field_count; ++i) {
            if (!read.fields[i].ended && read.field_lines[i] != read.line) return false;
        }
        return read.end >= reader_.index().text_and_next(read.line).next_start;
    }

    // False (after telling why) when a field of the read came from another
    // line than the layout gives it: every later field is then shifted.
    bool in_step(const LineRead& read, const Subject& what, LineShape shape) {
        const std::size_t line = read.line;
        const LineIndex::TextAndNext line_text = reader_.index().text_and_next(line);
        const std::string_view text = line_text.text;
        for (std::size_t i = 1; i < read.field_count; ++i) {
            if (read.fields[i].ended || read.field_lines[i] == line) continue;
            if (is_blank_text(text)) {
                problem(line, "an empty line, where " + what.text() +
                                  " was expected: the next line is "
                                  "read in its place, " +
                                  SHIFT_CONSEQUENCE);
            } else {
                problem(line, what.text() +
                                  " is expected here followed by a comma and a description, "
                                  "but the line ends before the description: it is read from "
                                  "line " +
                                  std::to_string(line + 1) + ", " + SHIFT_CONSEQUENCE);
            }
            return false;
        }
        // "0,65" is a slip whether or not a description follows: without
        // one the line reads in step, but as 0.
        const std::string written = shape == LineShape::value ? decimal_comma(text) : std::string();
        const bool shifts = read.end < line_text.next_start;
        if (!written.empty()) {
            problem(line, what.text() + " is expected here, but " + quoted(written) +
                              " has a decimal comma: it reads as " +
                              shortest_decimal(field_to_single(read.fields[0])) +
                              " and the comma starts the next field; write a decimal point" +
                              (shifts ? std::string(", ") + SHIFT_CONSEQUENCE : std::string()));
            return !shifts;
        }
        if (shifts) {
            if (shape != LineShape::text) {
                problem(line, "the line holds more than " + what.text() +
                                  " and a description (a comma in the description?): the "
                                  "rest is read in place of the next line, " +
                                  SHIFT_CONSEQUENCE);
            } else {
                problem(line, "the line holds more than " + what.text() +
                                  " (a comma in it?): the rest is read in place of the next "
                                  "line, " +
                                  SHIFT_CONSEQUENCE);
            }
            return false;
        }
        return true;
    }

    // The number of a value line; false when it is not one (told).
    bool number_of(const LineRead& read, const Subject& what, std::string_view hint = {}) {
        const ScannedField& field = read.fields[0];
        if (is_whole_number(field.characters)) return true;
        if (field.characters.empty() && is_blank_text(reader_.index().text_of(read.line)) &&
            !reads_in_step(read)) {
            in_step(read, what, LineShape::value);  // an empty line in place of the value line
            return false;
        }
        std::string message = what.text() + " is expected here, but ";
        if (field.characters.empty()) {
            message += "the line holds no value: a run reads 0";
        } else {
            message += quoted(field.characters) + " is not a number: a run reads " +
                       shortest_decimal(field_to_double(field));
        }
        problem(read.line, message + std::string(hint));
        return false;
    }

    // Values are shown in their own precision, as they were read.
    template <typename Real>
    void positive(std::size_t line, const Subject& what, Real value) {
        if (!(value > 0) || !std::isfinite(value)) {
            problem(line, what.text() + " must be positive, not " + shortest_decimal(value));
        }
    }

    template <typename Real>
    void within_0_1(std::size_t line, const Subject& what, Real value) {
        if (!(value >= 0 && value <= 1)) {
            problem(line,
                    what.text() + " must lie between 0 and 1, not " + shortest_decimal(value));
        }
    }

    // Lines 1 to 10; false when the reading cannot go on in step.
    bool read_header() {
        for (std::size_t line = 1; line <= 2; ++line) {
            const LineRead& title = reader_.read(line, {FieldType::text});
            const char* what = line == 1 ? "the first title" : "the second title";
            if (title.fields[0].ended) {
                problem(line, std::string("the file ends before ") + what);
                return false;
            }
            if (!in_step(title, what, LineShape::text)) return false;
        }
        SystemParameters& p = check_.parameters;
        struct ValueLine {
            const char* what;
            double* value_double;
            float* value_single;
        };
        double tolerance = 0;
        const ValueLine lines[] = {
            {"KS", nullptr, &p.ks},        {"a", nullptr, &p.a},
            {"n", nullptr, &p.n},          {"the variability", nullptr, &p.variability},
            {"v0", nullptr, &p.v0},        {"MIN", &tolerance, nullptr},
            {"N", nullptr, &p.line_count},
        };
        std::size_t line = 3;
        for (const ValueLine& value_line : lines) {
            // The description of N is kept: a joined system is written with it.
            const LineRead& read =
                reader_.read(line, {FieldType::number, FieldType::text}, line == LINE_COUNT_LINE);
            if (read.fields[0].ended) {
                problem(line, std::string("the file ends before ") + value_line.what);
                return false;
            }
            if (value_line.value_single) *value_line.value_single = field_to_single(read.fields[0]);
            if (value_line.value_double) *value_line.value_double = field_to_double(read.fields[0]);
            // N takes the heading where a parameter line is missing.
            if (line == LINE_COUNT_LINE && !read.fields[0].characters.empty() &&
                !is_whole_number(read.fields[0].characters) &&
                tell_missing_line(3, parameter_roles(),
                                  "N takes " + quoted(read.fields[0].characters) + " from line " +
                                      std::to_string(LINE_COUNT_LINE))) {
                return false;
            }
            // A value that is not a number is told first: when a line is
            // missing, that is what the line in its place shows.
            if (!number_of(read, value_line.what)) {
                if (!reads_in_step(read)) return false;
            } else {
                if (!in_step(read, value_line.what, LineShape::value)) return false;
                judge_parameter(line, p, tolerance);
            }
            if (line == LINE_COUNT_LINE) check_.line_count_description = read.fields[1].characters;
            ++line;
        }
        p.tolerance = tolerance;
        // A run stops after this line when N is not valid; nothing after it counts.
        if (!line_count_is_valid(p.line_count)) return false;

        const LineRead& heading = reader_.read(RECORDS_HEADING_LINE, {FieldType::text});
        if (heading.fields[0].ended) {
            problem(RECORDS_HEADING_LINE, "the file ends before the heading of the records");
            return false;
        }
        return in_step(heading, "the heading of the records", LineShape::text);
    }

    void judge_parameter(std::size_t line, const SystemParameters& p, double tolerance) {
        switch (line) {
            case 3: positive(line, "KS", p.ks); break;
            case 4: positive(line, "a", p.a); break;
            case 5: within_0_1(line, "n", p.n); break;
            case 6:
                if (!(p.variability == 0 || p.variability == 1)) {
                    problem(line, "the variability must be 0 or 1, not " +
                                      shortest_decimal(p.variability) +
                                      ": a run takes any value but 1 as 0");
                }
                break;
            case 7: positive(line, "v0", p.v0); break;
            case 8:
                if (!(tolerance >= 0) || !std::isfinite(tolerance)) {
                    problem(line, "MIN must not be negative, not " + shortest_decimal(tolerance));
                }
                break;
            case LINE_COUNT_LINE:
                if (!line_count_is_valid(p.line_count)) {
                    problem(line, "N must be a whole number of at least 1, not " +
                                      shortest_decimal(p.line_count) + ": a run stops here");
                }
                break;
            default: break;
        }
    }

    // The lines KS to N, by the symbols their descriptions hold.
    std::vector<LayoutRole> parameter_roles() const {
        // Put back in place of N: as many records as the lines after the
        // heading hold.
        const std::size_t lines_after =
            line_count() + 1 > RECORDS_HEADING_LINE ? line_count() + 1 - RECORDS_HEADING_LINE : 0;
        const std::string records = std::to_string(lines_after / LINES_PER_RECORD);
        return {{"KS", "1, KS", "KS", {}},
                {"a", "1, a", "a", {}},
                {"n", "0.5, n", "n", {}},
                {"the variability", "0, variability", "variability", {}},
                {"v0", "1, v0", "v0", {}},
                {"MIN", "0, MIN", "MIN", {}},
                {"N", records + ", N", "N", {}}};
    }

    // The five lines of record k, from `line`; their descriptions as those
    // of the record before (read in step), or for the first record those of
    // the second, one line early.
    std::vector<LayoutRole> record_roles(std::uint64_t k, std::size_t line,
                                         const std::string& label) const {
        const std::size_t reference_line = k > 1 ? line - LINES_PER_RECORD : line + 4;
        const auto reference = [&](std::size_t r) {
            const std::size_t at = reference_line + r;
            return at <= line_count() ? std::string(description_of(reader_.index().text_of(at)))
                                      : std::string();
        };
        const std::string of = "of record " + std::to_string(k) + " (" + label + ")";
        return {{"the label of record " + std::to_string(k), "missing, label", {}, reference(0)},
                {"the surface " + of, "1, surface", "surface", reference(1)},
                {"the length " + of, "1, length", "length", reference(2)},
                {"PHI " + of, "0.5, PHI", "PHI", reference(3)},
                {"the kind " + of, "0, kind", "kind", reference(4)}};
    }

    // The lines from `first` on hold the roles but one, and the fields
    // shift after them (`consequence` tells how). Each line in turn is put
    // back, and the file read again: the line that makes every record read
    // in step, with the fewest errors and then the most descriptions that
    // fit their lines, is told as missing; several that do alike are told
    // from the first to the last. False, with nothing told, when no line put
    // back makes the file read in step (the slip is another).
    bool tell_missing_line(std::size_t first, const std::vector<LayoutRole>& roles,
                           const std::string& consequence, bool file_ends = false) {
        if (missing_ == MissingLines::not_looked_for) return false;
        const std::string_view bytes = reader_.bytes();
        struct Trial {
            std::size_t errors;
            std::size_t misfits;
        };
        std::vector<std::optional<Trial>> trials;
        for (std::size_t put_back = 0; put_back < roles.size(); ++put_back) {
            const auto start = static_cast<std::size_t>(reader_.index().start_of(first + put_back));
            std::string text(bytes.substr(0, start));
            if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
            text += roles[put_back].stand_in + "\r\n";
            text.append(bytes.substr(start));
            SystemChecker trial(std::move(text), KeptRecords::none, MissingLines::not_looked_for);
            const SystemCheck read = trial.run();
            if (!trial.read_in_step()) {
                trials.emplace_back();
                continue;
            }
            // The lines of the file hold the roles before the one put back
            // as they stand, and the roles after it one line early.
            std::size_t misfits = 0;
            for (std::size_t r = 0; r < roles.size(); ++r) {
                if (r == put_back) continue;
                const std::size_t at = first + (r < put_back ? r : r - 1);
                misfits += !roles[r].fits(description_of(reader_.index().text_of(at)));
            }
            std::size_t errors = 0;
            for (const CheckProblem& found : read.problems)
                errors += found.severity == Severity::error;
            trials.push_back(Trial{errors, misfits});
        }
        std::optional<Trial> best;
        for (const std::optional<Trial>& trial : trials) {
            if (trial && (!best || std::tie(trial->errors, trial->misfits) <
                                       std::tie(best->errors, best->misfits))) {
                best = trial;
            }
        }
        if (!best) return false;
        std::vector<std::size_t> alike;
        for (std::size_t r = 0; r < trials.size(); ++r) {
            if (trials[r] && trials[r]->errors == best->errors &&
                trials[r]->misfits == best->misfits) {
                alike.push_back(r);
            }
        }
        const std::string shift =
            ", and every later field is read one line early (" + consequence + ")";
        // What was judged of the lines read one line early is told no more.
        const std::size_t told_at = first + alike.front();
        while (!check_.problems.empty() && check_.problems.back().line >= told_at) {
            check_.problems.pop_back();
        }
        if (alike.size() == 1 && file_ends && alike[0] + 1 == roles.size()) {
            problem(told_at, "a line is missing here: " + roles[alike[0]].what +
                                 " is expected, and the file ends before it");
        } else if (alike.size() == 1) {
            problem(told_at,
                    "a line is missing here: " + roles[alike[0]].what + " is expected" + shift);
        } else {
            problem(told_at, "a line is missing here or below, up to line " +
                                 std::to_string(first + alike.back()) + " (one of " +
                                 roles[alike.front()].what + " to " + roles[alike.back()].what +
                                 ")" + shift);
        }
        return true;
    }

    enum class RecordOutcome { read, ended, out_of_step };

    // False when the records are read out of step, or fewer than N.
    bool read_records() {
        const std::uint64_t wanted = records_to_read(check_.parameters.line_count);
        // Room for a label a record the file can hold, at once: grown by
        // doubling, the labels of millions of records would for a while be
        // held twice over.
        const std::uint64_t room = line_count() < FIRST_RECORD_LINE
                                       ? 0
                                       : (line_count() - FIRST_RECORD_LINE) / LINES_PER_RECORD + 1;
        if (!repeated_) label_hashes_.reserve(static_cast<std::size_t>(std::min(wanted, room)));
        // The records kept likewise: room made at once, never a copy of
        // them all while they grow.
        if (kept_ == KeptRecords::all) {
            check_.records.reserve(static_cast<std::size_t>(std::min(wanted, room)));
        }
        std::size_t line = FIRST_RECORD_LINE;
        std::uint64_t complete = 0;
        bool partial = false;
        RecordOutcome outcome = RecordOutcome::read;
        for (std::uint64_t k = 1; k <= wanted; ++k, line += LINES_PER_RECORD) {
            outcome = read_record(k, line, partial);
            if (outcome != RecordOutcome::read) break;
            ++complete;
        }
        tell_labels_used_twice();
        if (outcome == RecordOutcome::out_of_step) return false;
        const std::string count = shortest_decimal(check_.parameters.line_count);
        if (complete < wanted) {
            problem(LINE_COUNT_LINE, "N is " + count + ", but the file holds " +
                                         std::to_string(complete) + " records" +
                                         (partial ? " and part of another" : ""));
            return false;
        }
        if (!reader_.at_end()) {
            const std::size_t first_extra = reader_.index().line_of(reader_.offset());
            bool blank_only = true;
            for (std::size_t extra = first_extra; extra <= line_count(); ++extra) {
                blank_only &= is_blank_text(reader_.index().text_of(extra));
            }
            if (blank_only) {
                warning(first_extra, "the file goes on after the last of the " + count +
                                         " records: a run shows \"Make attention, check if "
                                         "input file has the correct number of lines\"");
            } else {
                problem(LINE_COUNT_LINE, "N is " + count + ", but the file goes on after record " +
                                             count + ", at line " + std::to_string(first_extra) +
                                             ": a run does not read the rest");
            }
        }
        return true;
    }

    RecordOutcome read_record(std::uint64_t k, std::size_t line, bool& partial) {
        CheckedRecord checked;
        checked.label_line = line;
        LineRecord& record = checked.record;

        const LineRead& label = reader_.read(line, {FieldType::text, FieldType::text});
        if (label.fields[0].ended) return RecordOutcome::ended;
        if (!in_step(label, Subject("the label of ", k), LineShape::label)) {
            return RecordOutcome::out_of_step;
        }
        record.label = label.fields[0].characters;

        const Subject values[] = {Subject("the surface of ", k, &record.label),
                                  Subject("the length of ", k, &record.label),
                                  Subject("PHI of ", k, &record.label),
                                  Subject("the kind of ", k, &record.label)};
        float read_values[4] = {};
        double kind = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t value_line = line + 1 + i;
            const LineRead& read = reader_.read(value_line, {FieldType::number, FieldType::text});
            if (read.fields[0].ended) {
                // The last record a line short: the file ends before its kind.
                if (i == 3 && tell_missing_line(line, record_roles(k, line, record.label),
                                                "the file ends before " + values[3].text(), true)) {
                    return RecordOutcome::out_of_step;
                }
                partial = true;
                return RecordOutcome::ended;
            }
            // The kind takes the label of the next record where a line of
            // this one is missing.
            if (i == 3 && !read.fields[0].characters.empty() &&
                !is_whole_number(read.fields[0].characters) &&
                tell_missing_line(line, record_roles(k, line, record.label),
                                  values[3].text() + " takes " + quoted(read.fields[0].characters) +
                                      " from line " + std::to_string(value_line))) {
                return RecordOutcome::out_of_step;
            }
            if (!number_of(read, values[i],
                           "; a line missing above puts every later field out of step")) {
                return RecordOutcome::out_of_step;
            }
            if (!in_step(read, values[i], LineShape::value)) {
                return RecordOutcome::out_of_step;
            }
            read_values[i] = field_to_single(read.fields[0]);
            if (i == 3) {
                record.kind = field_to_int16(read.fields[0]);
                kind = field_to_double(read.fields[0]);
            }
        }
        const float surface_m2 = read_values[0];
        record.surface_ha = static_cast<float>(0.0001 * static_cast<double>(surface_m2));
        record.length_m = read_values[1];
        record.phi = read_values[2];

        judge_label(record.label, k, line);
        positive(line + 1, values[0], surface_m2);
        positive(line + 2, values[1], record.length_m);
        within_0_1(line + 3, values[2], record.phi);
        if (!(kind == double{EXT} || kind == double{INT} || kind == double{MAIN})) {
            problem(line + 4, values[3].text() + " must be 0 (EXT), 1 (INT) or 2 (MAIN), not " +
                                  shortest_decimal(kind));
        }
        ++check_.records_read;
        if (kept_ == KeptRecords::all) check_.records.push_back(std::move(checked));
        return RecordOutcome::read;
    }

    // The label of record k, on `line`: empty, with blanks at its ends, or
    // holding characters that the file names replace; each is read as
    // written, so told as a warning. The label is kept for the search of
    // labels used twice, made once all records are read.
    void judge_label(const std::string& label, std::uint64_t k, std::size_t line) {
        if (label.empty()) {
            warning(line, "the label of record " + std::to_string(k) + " is empty");
            return;
        }
        const std::uint64_t hash = label_hash(label);
        if (!repeated_) {
            label_hashes_.push_back(hash);
        } else if (std::binary_search(repeated_->begin(), repeated_->end(), hash)) {
            labels_.push_back({label_bytes_.size(), static_cast<std::uint32_t>(label.size()),
                               static_cast<std::uint32_t>(check_.problems.size()), k});
            label_bytes_ += label;
        }
        std::string replaced;
        for (char character : label) {
            if (is_replaced_in_file_name(character) &&
                replaced.find(character) == std::string::npos) {
                replaced += character;
            }
        }
        // Blanks before the label are skipped, but not inside quotes; blanks
        // before the comma are kept.
        const bool blank_first = label.front() == ' ';
        const bool blank_last = label.back() == ' ';
        if (blank_first || blank_last) {
            const char* where = blank_first && blank_last ? "begins and ends"
                                : blank_first             ? "begins"
                                                          : "ends";
            warning(line, "the label " + quoted(label) + " of record " + std::to_string(k) + " " +
                              where +
                              " with a blank, which is part of the label: on the console, in "
                              "the report and in the names of the files written");
        }
        if (!replaced.empty()) {
            warning(line, "the label " + quoted(label) + " of record " + std::to_string(k) +
                              " holds " + quoted(replaced) +
                              ", which the names of the report and of the copy replace by \"" +
                              std::string(1, FILE_NAME_REPLACEMENT) + "\"");
        }
    }

    // A label used by an earlier record is told at the later record's label
    // line, naming the first record that used it, in the place of the
    // problems its record was judged at (before what else its label line
    // holds). The labels are sorted rather than kept in a map.
    void tell_labels_used_twice() {
        if (!repeated_ || labels_.empty()) return;
        const auto text_of = [this](const KeptLabel& kept) { return this->text_of(kept); };
        std::vector<KeptLabel>& sorted = labels_;  // not needed in reading order again
        std::sort(sorted.begin(), sorted.end(), [&](const KeptLabel& x, const KeptLabel& y) {
            const int order = text_of(x).compare(text_of(y));
            return order != 0 ? order < 0 : x.record < y.record;
        });
        struct Told {
            std::size_t place;
            std::uint64_t record;
            CheckProblem problem;
        };
        std::vector<Told> told;
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            std::size_t first = i - 1;
            if (text_of(sorted[first]) != text_of(sorted[i])) continue;
            while (first > 0 && text_of(sorted[first - 1]) == text_of(sorted[i])) --first;
            const KeptLabel& later = sorted[i];
            const KeptLabel& earlier = sorted[first];
            told.push_back({later.problem_place,
                            later.record,
                            {label_line(later.record),
                             "the label " + quoted(text_of(later)) + " of record " +
                                 std::to_string(later.record) + " is already the label of record " +
                                 std::to_string(earlier.record) + " (line " +
                                 std::to_string(label_line(earlier.record)) + ")",
                             Severity::warning}});
        }
        if (told.empty()) return;
        // In the order of the records, at the place each was judged at.
        std::sort(told.begin(), told.end(), [](const Told& x, const Told& y) {
            return x.place != y.place ? x.place < y.place : x.record < y.record;
        });
        std::vector<CheckProblem> merged;
        merged.reserve(check_.problems.size() + told.size());
        std::size_t next_told = 0;
        for (std::size_t place = 0; place <= check_.problems.size(); ++place) {
            while (next_told < told.size() && told[next_told].place == place) {
                merged.push_back(std::move(told[next_told++].problem));
            }
            if (place < check_.problems.size()) merged.push_back(std::move(check_.problems[place]));
        }
        check_.problems = std::move(merged);
    }

    // A label kept for the search of labels used twice: its bytes in
    // label_bytes_, its record, and how many problems were told before it.
    // 24 bytes: a count of problems held in memory stays far below 2^32.
    struct KeptLabel {
        std::size_t offset = 0;
        std::uint32_t length = 0;
        std::uint32_t problem_place = 0;
        std::uint64_t record = 0;
    };

    std::string_view text_of(const KeptLabel& kept) const {
        return std::string_view(label_bytes_).substr(kept.offset, kept.length);
    }

    // 64-bit FNV-1a: labels used twice have the same hash.
    static std::uint64_t label_hash(std::string_view label) {
        std::uint64_t hash = 0xcbf29ce484222325u;
        for (const char character : label) {
            hash = (hash ^ static_cast<unsigned char>(character)) * 0x100000001b3u;
        }
        return hash;
    }

    // The label line of a record read in step with the layout.
    static std::size_t label_line(std::uint64_t record) {
        return FIRST_RECORD_LINE + static_cast<std::size_t>(record - 1) * LINES_PER_RECORD;
    }

    LayoutReader reader_;
    KeptRecords kept_;
    MissingLines missing_;
    bool read_in_step_ = false;
    SystemCheck check_;
    const std::vector<std::uint64_t>* repeated_;
    std::vector<std::uint64_t> label_hashes_;  // without `repeated_`: of every label, in order
    std::vector<KeptLabel> labels_;            // with it: the labels of those hashes
    std::string label_bytes_;
};

// The check, and where two labels have the same hash, the same check once
// more keeping the labels of those hashes only: the search of labels used
// twice then costs a large system the hash of each label, not the labels.
// The bytes are the caller's again when it returns.
SystemCheck checked_system_text(std::string& bytes, KeptRecords kept) {
    SystemChecker first(std::move(bytes), kept);
    SystemCheck check = first.run();
    const std::vector<std::uint64_t> repeated = first.repeated_label_hashes();
    bytes = first.release_bytes();
    if (repeated.empty()) return check;
    check = SystemCheck{};
    SystemChecker again(std::move(bytes), kept, MissingLines::looked_for, &repeated);
    check = again.run();
    bytes = again.release_bytes();
    return check;
}

}  // namespace

std::string_view severity_word(Severity severity) {
    return severity == Severity::error ? "error" : "warning";
}

bool holds_an_error(const std::vector<CheckProblem>& problems) {
    return std::any_of(problems.begin(), problems.end(), [](const CheckProblem& problem) {
        return problem.severity == Severity::error;
    });
}

std::string located_problem(std::string_view file, const CheckProblem& problem) {
    std::string text(file);
    text += ':';
    text += std::to_string(problem.line);
    text += ": ";
    text += severity_word(problem.severity);
    text += ": ";
    text += problem.message;
    return text;
}

SystemCheck check_system_text(std::string bytes, KeptRecords kept) {
    return checked_system_text(bytes, kept);
}

SystemCheck check_system_text_in_place(std::string& bytes, KeptRecords kept) {
    return checked_system_text(bytes, kept);
}

std::vector<CheckProblem> check_duct_text(std::string bytes) {
    std::vector<CheckProblem> problems;
    LayoutReader reader(std::move(bytes));
    const LineIndex& index = reader.index();
    float previous_fill = 0;
    bool previous_fill_known = false;
    bool shifted = false;
    for (int at = 0; at < DUCT_VALUES; ++at) {
        const int row = at / DUCT_COLUMNS;
        const int column = at % DUCT_COLUMNS + 1;
        const std::string place =
            "row " + std::to_string(row) + ", column " + std::to_string(column);
        // Each value is a read of its own, as a run reads it.
        const LineRead& read = reader.read(index.line_of(reader.offset()), {FieldType::number});
        const ScannedField& field = read.fields[0];
        if (field.ended) {
            const std::size_t last = index.line_count() > 0 ? index.line_count() : 1;
            problems.push_back({last, "the table ends after " + std::to_string(at) +
                                          " values, at " + place + ": a run needs " +
                                          std::to_string(DUCT_VALUES)});
            break;
        }
        const std::size_t line = read.field_lines[0];
        if (!is_whole_number(field.characters)) {
            problems.push_back(
                {line,
                 place + " is expected here, but " +
                     (field.characters.empty() ? std::string("the field is empty")
                                               : quoted(field.characters) + " is not a number") +
                     ": a run reads " + shortest_decimal(field_to_single(field))});
            if (column == FILL_RATIO) previous_fill_known = false;
            // An empty field (an empty line, a comma too many) moves every
            // later value one place on: their columns no longer tell.
            if (field.characters.empty()) shifted = true;
            continue;
        }
        if (column != FILL_RATIO || shifted) continue;
        const float fill = field_to_single(field);
        if (previous_fill_known && !(fill > previous_fill)) {
            problems.push_back(
                {line, "y/D of row " + std::to_string(row) + " is " + shortest_decimal(fill) +
                           ": the fill column must rise, "
                           "and row " +
                           std::to_string(row - 1) + " holds " + shortest_decimal(previous_fill)});
        }
        previous_fill = fill;
        previous_fill_known = true;
    }
    return problems;
}

}  // namespace stormsewer
