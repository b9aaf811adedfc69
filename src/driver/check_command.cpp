// The check command reads the files whole and hands their bytes to the
// checks of the input layer, which read them as a run would.
#include "driver/check_command.h"

#include <filesystem>
#include <string_view>
#include <utility>

#include "driver/network_check.h"
#include "input/duct_table.h"
#include "input/system_check.h"
#include "text/console.h"
#include "text/whole_file.h"

namespace stormsewer {

namespace {

// "FILE: cannot be read: <reason>".
std::string cannot_read(const std::string& file, const std::string& reason) {
    return file + ": cannot be read: " + reason;
}

std::string located(const std::string& file, const CheckProblem& problem) {
    return file + ":" + std::to_string(problem.line) + ": " + problem.message;
}

// The duct table beside the system file, named as the user would name it.
std::string duct_file_beside(const std::string& system_file) {
    const std::filesystem::path folder = std::filesystem::path(system_file).parent_path();
    if (folder.empty()) return DUCT_FILE_NAME;
    return (folder / DUCT_FILE_NAME).generic_string();
}

std::vector<std::string> duct_file_problems(const std::string& duct_file) {
    std::string bytes;
    std::string reason;
    if (!read_whole_file(duct_file, bytes, reason)) return {cannot_read(duct_file, reason)};
    std::vector<std::string> lines;
    for (const CheckProblem& problem : check_duct_text(std::move(bytes))) {
        lines.push_back(located(duct_file, problem));
    }
    return lines;
}

}  // namespace

CheckFindings system_file_findings(const CheckRequest& request) {
    CheckFindings findings;
    const std::string& system_file = request.system_file;
    std::string bytes;
    std::string reason;
    if (!read_whole_file(system_file, bytes, reason)) {
        findings.problems.push_back(cannot_read(system_file, reason));
        return findings;
    }
    SystemCheck check = check_system_text(std::move(bytes), KeptRecords::all);
    for (const CheckProblem& problem : check.problems) {
        findings.problems.push_back(located(system_file, problem));
    }
    check_network_and_levels(request, check, findings.problems, findings.warnings);
    return findings;
}

int run_check(const CheckRequest& request) {
    CheckFindings findings = system_file_findings(request);
    std::vector<std::string>& problems = findings.problems;
    for (std::string& problem : duct_file_problems(duct_file_beside(request.system_file))) {
        problems.push_back(std::move(problem));
    }
    std::string text;
    for (const std::string& problem : problems) text += problem + "\n";
    for (const std::string& warning : findings.warnings) text += warning + "\n";
    std::string reason;
    if (!console::write_stdout(text, reason)) {
        console::write_stderr_line("stormsewer: cannot write to standard output: " + reason);
        return 1;
    }
    return problems.empty() ? 0 : 1;
}

bool system_file_warnings(console::ReadableFile& file, const std::string& shown_name,
                          std::vector<std::string>& warnings, std::string& reason) {
    std::string bytes;
    std::string read_failure;
    if (read_whole_file(file, bytes, read_failure)) {
        for (const CheckProblem& problem :
             check_system_text(std::move(bytes), KeptRecords::none).problems) {
            warnings.push_back("stormsewer: warning: " + located(shown_name, problem));
        }
    }
    return console::rewind_file(file, reason);
}

bool tell_system_file_warnings(console::ReadableFile& file, const std::string& shown_name,
                               std::string& reason) {
    std::vector<std::string> warnings;
    const bool rewound = system_file_warnings(file, shown_name, warnings, reason);
    for (const std::string& warning : warnings) console::write_stderr_line(warning);
    return rewound;
}

}  // namespace stormsewer
