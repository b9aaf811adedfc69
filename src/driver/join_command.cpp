// Joining reads every input whole, refuses an input in which a check finds an
// error, a parameter that differs from the first file's and a joined file in
// which a check would find one, and writes the result through a temporary
// file, so that OUT is either the whole joined system or absent.
#include "driver/join_command.h"

#include <filesystem>
#include <system_error>

#include "driver/check_command.h"
#include "input/system_check.h"
#include "text/console.h"
#include "text/line_index.h"
#include "text/shortest_decimal.h"
#include "text/whole_file.h"

namespace stormsewer {

namespace {

constexpr const char* LINE_END_CRLF = "\r\n";
// The largest N a single holds exactly: every whole number up to 2^24.
constexpr std::uint64_t LARGEST_EXACT_LINE_COUNT = 16777216;

void append_line(std::string& text, std::string_view line) {
    text.append(line);
    text.append(LINE_END_CRLF);
}

// A parameter that must be the same in every file joined, as read.
struct SharedParameter {
    const char* name;
    double (*value)(const SystemParameters&);
    bool single;
};

const SharedParameter SHARED_PARAMETERS[] = {
    {"KS", [](const SystemParameters& p) { return double(p.ks); }, true},
    {"a", [](const SystemParameters& p) { return double(p.a); }, true},
    {"n", [](const SystemParameters& p) { return double(p.n); }, true},
    {"the variability", [](const SystemParameters& p) { return double(p.variability); }, true},
    {"v0", [](const SystemParameters& p) { return double(p.v0); }, true},
    {"MIN", [](const SystemParameters& p) { return p.tolerance; }, false},
};

std::string shown(double value, bool single) {
    return single ? shortest_decimal(static_cast<float>(value)) : shortest_decimal(value);
}

// The same file by name (after resolving "..", "." and links in the folders)
// or, both existing, the same file under two names.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code a_error;
    std::error_code b_error;
    const auto a_name = std::filesystem::weakly_canonical(a, a_error);
    const auto b_name = std::filesystem::weakly_canonical(b, b_error);
    if (!a_error && !b_error && a_name == b_name) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

int refuse(const std::vector<std::string>& reasons) {
    for (const std::string& reason : reasons)
        console::write_stderr_line("stormsewer: join: " + reason);
    return 1;
}

}  // namespace

std::string joined_system(std::vector<JoinInput> inputs, const std::string& output,
                          std::vector<std::string>& refusals, std::vector<std::string>& warnings) {
    // The warnings of an input are those of the joined file too, told there.
    // Of each input's check only the parameters and the count of its records
    // are kept: the records are copied from its bytes.
    std::vector<SystemCheck> checks;
    for (JoinInput& input : inputs) {
        checks.push_back(check_system_text_in_place(input.bytes, KeptRecords::none));
        for (const CheckProblem& problem : checks.back().problems) {
            if (problem.severity == Severity::error)
                refusals.push_back(located_problem(input.name, problem));
        }
    }
    if (!refusals.empty() || inputs.empty()) return {};

    const SystemParameters& first = checks.front().parameters;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        for (const SharedParameter& parameter : SHARED_PARAMETERS) {
            const double value = parameter.value(checks[i].parameters);
            const double expected = parameter.value(first);
            if (value != expected) {
                refusals.push_back(inputs[i].name + ": " + parameter.name + " is " +
                                   shown(value, parameter.single) + ", but " +
                                   shown(expected, parameter.single) + " in " + inputs[0].name);
            }
        }
        total += checks[i].records_read;
    }
    if (total > LARGEST_EXACT_LINE_COUNT) {
        refusals.push_back("the joined system would hold " + std::to_string(total) +
                           " lines, more than N can count exactly");
    }
    if (!refusals.empty()) return {};

    // Room for the whole text at once (a line end may grow by a CR): never
    // a copy of it while it grows.
    std::size_t room = 0;
    for (const JoinInput& input : inputs) room += input.bytes.size();
    std::string text;
    text.reserve(room + static_cast<std::size_t>(total) * LINES_PER_RECORD + 2 * FIRST_RECORD_LINE +
                 checks[0].line_count_description.size() + 32);
    {
        const LineIndex head(inputs[0].bytes);
        for (std::size_t line = 1; line < LINE_COUNT_LINE; ++line)
            append_line(text, head.text_of(line));
        append_line(text, std::to_string(total) + ", " + checks[0].line_count_description);
        append_line(text, head.text_of(RECORDS_HEADING_LINE));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // A file without errors holds its records in step with the layout:
        // five lines each from the first record's line. Its bytes go once
        // copied, so that the inputs and the joined text are not held twice.
        {
            const LineIndex index(inputs[i].bytes);
            const std::size_t lines =
                static_cast<std::size_t>(checks[i].records_read) * LINES_PER_RECORD;
            for (std::size_t line = FIRST_RECORD_LINE; line < FIRST_RECORD_LINE + lines; ++line) {
                append_line(text, index.text_of(line));
            }
        }
        std::string().swap(inputs[i].bytes);
    }

    // What joining makes (a label of two files, a second outfall) shows only
    // in the joined file: it is written only where its check finds no error,
    // and what that check tells is told.
    CheckRequest joined;
    joined.system_file = output;
    // Checked where it stands: the text is held once.
    CheckFindings findings =
        system_check_findings(joined, check_system_text_in_place(text, KeptRecords::all));
    if (findings.error) {
        refusals = std::move(findings.told);
        return {};
    }
    warnings = std::move(findings.told);
    return text;
}

int run_join(const JoinRequest& request) {
    const std::filesystem::path output(request.output);
    for (const std::string& input : request.inputs) {
        if (same_file(output, input)) {
            return refuse({request.output + " is one of the files to join: nothing written"});
        }
    }
    std::error_code error;
    const auto status = std::filesystem::symlink_status(output, error);
    if (std::filesystem::exists(status)) {
        if (std::filesystem::is_directory(status)) {
            return refuse({request.output + " is a folder: nothing written"});
        }
        // Replaced by the rename, a FIFO, a device (/dev/null) or a link would
        // become a regular file: only a regular file is ever replaced.
        if (!std::filesystem::is_regular_file(status)) {
            return refuse({request.output +
                           " is not a regular file (a FIFO, a socket, a device or a link): "
                           "nothing written"});
        }
        if (!request.force) {
            return refuse({request.output + " exists: give --force to replace it"});
        }
    }

    std::vector<JoinInput> inputs;
    std::vector<std::string> refusals;
    for (const std::string& name : request.inputs) {
        JoinInput input{name, {}};
        std::string reason;
        if (!read_whole_file(name, input.bytes, reason))
            refusals.push_back(name + ": cannot be read: " + reason);
        inputs.push_back(std::move(input));
    }
    if (!refusals.empty()) return refuse(refusals);

    std::vector<std::string> warnings;
    const std::string text = joined_system(std::move(inputs), request.output, refusals, warnings);
    if (!refusals.empty()) {
        refusals.push_back("nothing written to " + request.output);
        return refuse(refusals);
    }
    for (const std::string& warning : warnings) {
        console::write_stderr_line("stormsewer: join: " + warning);
    }
    std::string write_error;
    if (!write_whole_file(std::filesystem::path(output).string(), text, write_error)) {
        return refuse({request.output + ": " + write_error});
    }
    return 0;
}

}  // namespace stormsewer
