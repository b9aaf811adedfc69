// The check of a system file and of a duct table: the files are read with the
// program's own field reader, field by field in the order of the layout, and
// every place where a run would read something other than what the layout
// means is told with its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/line_storage.h"
#include "input/system_parameters.h"

namespace stormsewer {

// Lines of the layout: two titles, seven value lines (KS to N), the heading
// of the records, then five lines a record.
inline constexpr std::size_t LINE_COUNT_LINE = 9;
inline constexpr std::size_t RECORDS_HEADING_LINE = 10;
inline constexpr std::size_t FIRST_RECORD_LINE = 11;
inline constexpr std::size_t LINES_PER_RECORD = 5;

// An error: the file is not read as it is written (a value that is not a
// number, a field out of its place, a count or a kind or a value that a run
// cannot take as meant). A warning: the file is read as written, but holds
// something that is likely not what was meant (a label used twice, say).
enum class Severity { error, warning };

struct CheckProblem {
    std::size_t line = 0;
    std::string message;
    Severity severity = Severity::error;
};

// "error" or "warning", as the messages say it.
std::string_view severity_word(Severity severity);
bool holds_an_error(const std::vector<CheckProblem>& problems);
// "FILE:LINE: error: message" or "FILE:LINE: warning: message".
std::string located_problem(std::string_view file, const CheckProblem& problem);

// A record as a run reads it, and the line of its label.
struct CheckedRecord {
    LineRecord record;
    std::size_t label_line = 0;
};

struct SystemCheck {
    std::vector<CheckProblem> problems;  // in the order of the lines
    SystemParameters parameters;         // lines 3 to 9 as read (n' and eps not derived)
    std::string line_count_description;  // the description of the N line
    // The records read in step with the layout: all N of them when there is
    // no problem; otherwise those before the first field read out of step.
    std::vector<CheckedRecord> records;
    // How many records were read in step, kept or not.
    std::uint64_t records_read = 0;
};

// Whether a check keeps the records it reads (the check of the network
// needs them; the warnings before a run and a join's inputs need the
// problems and the count only).
enum class KeptRecords { all, none };

// The bytes of a system file, as input_system.dat is read by a run.
SystemCheck check_system_text(std::string bytes, KeptRecords kept = KeptRecords::all);
// The same check of bytes the caller keeps: they are read where they stand,
// not copied, and are the caller's again, unchanged, when the check returns.
SystemCheck check_system_text_in_place(std::string& bytes, KeptRecords kept = KeptRecords::all);

// The bytes of a duct table, as circular_duct.dat is read by a run: 900
// values, each a number, the fill column y/D rising row by row.
std::vector<CheckProblem> check_duct_text(std::string bytes);

}  // namespace stormsewer
