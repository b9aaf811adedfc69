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

void add_problems(CheckFindings& findings, const std::string& file,
                  const std::vector<CheckProblem>& problems) {
    for (const CheckProblem& problem : problems) {
        findings.told.push_back(located_problem(file, problem));
    }
    // The findings are added to, not replaced, so the problems of several files can go into one
    // CheckFindings: a file with warnings alone leaves an error found earlier standing.
    findings.error = findings.error || holds_an_error(problems);
}

// "FILE: error: cannot be read: <reason>".
void cannot_read(CheckFindings& findings, const std::string& file, const std::string& reason) {
    findings.told.push_back(file + ": error: cannot be read: " + reason);
    findings.error = true;
}

// The duct table beside the system file, named as the user would name it.
std::string duct_file_beside(const std::string& system_file) {
    // "input_system.dat" has no folder and gives the bare table name; "towns/a.dat" gives "towns/"
    // followed by the table name, with forward slashes whatever the platform.
    const std::filesystem::path folder = std::filesystem::path(system_file).parent_path();
    if (folder.empty()) return DUCT_FILE_NAME;
    return (folder / DUCT_FILE_NAME).generic_string();
}

void add_duct_file_problems(CheckFindings& findings, const std::string& duct_file) {
    std::string bytes;
    std::string reason;
    // A table that cannot be read counts as an error like a problem inside it, and what was found
    // in the system file before is still told.
    if (!read_whole_file(duct_file, bytes, reason)) return cannot_read(findings, duct_file, reason);
    add_problems(findings, duct_file, check_duct_text(std::move(bytes)));
}

}  // namespace

CheckFindings system_file_findings(const CheckRequest& request) {
    std::string bytes;
    std::string reason;
    if (!read_whole_file(request.system_file, bytes, reason)) {
        CheckFindings findings;
        cannot_read(findings, request.system_file, reason);
        return findings;
    }
    // The bytes go with the check that reads them, before the network is
    // checked.
    return system_check_findings(request, check_system_text(std::move(bytes), KeptRecords::all));
}

CheckFindings system_check_findings(const CheckRequest& request, SystemCheck check) {
    CheckFindings findings;
    add_problems(findings, request.system_file, check.problems);
    std::vector<std::string> errors;
    // Errors are gathered apart because a line in `told` is plain text without a severity: whether
    // `errors` is empty decides the flag. They are appended afterwards, behind the file's own
    // problems and whatever this call put in `told`.
    check_network_and_levels(request, check, errors, findings.told);
    for (std::string& error : errors) findings.told.push_back(std::move(error));
    findings.error = findings.error || !errors.empty();
    return findings;
}

int run_check(const CheckRequest& request) {
    CheckFindings findings = system_file_findings(request);
    add_duct_file_problems(findings, duct_file_beside(request.system_file));
    std::string text;
    for (const std::string& line : findings.told) text += line + "\n";
    std::string reason;
    // The lines go out as one text. Failing to write it gives 1 even when nothing was found, so a
    // 0 also means that the findings were written.
    if (!console::write_stdout(text, reason)) {
        console::write_stderr_line("stormsewer: cannot write to standard output: " + reason);
        return 1;
    }
    return findings.error ? 1 : 0;
}

bool system_file_warnings(console::ReadableFile& file, const std::string& shown_name,
                          std::vector<std::string>& warnings, std::string& reason) {
    std::string bytes;
    std::string read_failure;
    if (read_whole_file(file, bytes, read_failure)) {
        // The range is a data member of the temporary result, which keeps that whole result alive
        // until the loop ends. No records are asked for, since just the problems are used.
        for (const CheckProblem& problem :
             check_system_text(std::move(bytes), KeptRecords::none).problems) {
            warnings.push_back("stormsewer: " + std::string(severity_word(problem.severity)) +
                               ": " + shown_name + ":" + std::to_string(problem.line) + ": " +
                               problem.message);
        }
    }
    // The file is taken back after a failed read too; `read_failure` is dropped, and `reason` is
    // for the rewind.
    return console::rewind_file(file, reason);
}

bool tell_system_file_warnings(console::ReadableFile& file, const std::string& shown_name,
                               std::string& reason) {
    std::vector<std::string> warnings;
    const bool rewound = system_file_warnings(file, shown_name, warnings, reason);
    // The warnings are told even when the rewind failed; the caller learns of that from the
    // result.
    for (const std::string& warning : warnings) console::write_stderr_line(warning);
    return rewound;
}

}  // namespace stormsewer
