// The report file: its name from the labels of the first and the last line,
// its creation, and its head (banner, data of the system, lines summary).
#include "report/report_file.h"

#include <string_view>

#include "input/line_records.h"
#include "report/banner.h"
#include "text/numeric_mask.h"

namespace stormsewer {

namespace {

constexpr std::string_view REPORT_PREFIX = "line_from_";
constexpr std::string_view COPY_PREFIX = "input_system_from_";
constexpr std::string_view ANSWERS_PREFIX = "answers_from_";
constexpr std::string_view NAME_JOINT = "_to_";
constexpr std::string_view REPORT_SUFFIX = ".txt";
constexpr std::string_view COPY_SUFFIX = ".dat";

constexpr int REPORT_BANNER_BLANK_LINES = 2;

constexpr std::string_view DEFINED_BY =
    "                  The system is defined by input_system.dat";
constexpr std::string_view EMPTY = "";
constexpr std::string_view SUMMARY_TITLE = "                         SUMMARY OF LINES INSERTED";
constexpr std::string_view SURFACE_UNIT_HA = "   ha";

// The one place where names are put together, so the files of one system share their label part
// and differ in prefix and suffix. A single record serves as first and last: A1 gives
// line_from_A1_to_A1.txt.
std::string name_from_labels(const LineStorage& storage, std::string_view prefix,
                             std::string_view suffix) {
    std::string first;
    std::string last;
    // Without records neither label is looked up, and the name becomes line_from__to_.txt.
    if (storage.size() > 0) {
        // Each label is made safe by itself before joining; prefix and suffix go in as given.
        first = file_name_label(storage.record(1).label);
        last = file_name_label(storage.record(storage.size()).label);
    }
    std::string name;
    name.append(prefix).append(first).append(NAME_JOINT).append(last).append(suffix);
    return name;
}

// One line of the data of the system: a text and empty zones that bring the
// text ending in "= " to the fourth print zone, column 43; then the value and
// its unit, if it has one.
struct DataLine {
    std::string_view text;
    // Zones are 14 columns wide. "Tolerance value" has 15 characters and reaches into the second
    // zone, so the separator after it leads to column 29 and one empty zone more to column 43. The
    // roughness text, 40 characters long, ends in the third zone and needs none. A changed text
    // may need another count here.
    int empty_zones;
    std::string_view label;
    double value;
    // Picks the writer. A float 0.3 held as a double is 0.300000011920929, so writing it in double
    // precision would show the float's rounding.
    Precision precision;
    std::string_view unit;
};

void write_data_block(TextChannel& report, const SystemParameters& p) {
    // The order of this table is the order of the lines in the report.
    const DataLine lines[] = {
        {"First value of v0", 1, " v0  = ", p.v0, Precision::single, " m^3/ha"},
        {"Coefficients of IFD curve", 1, " a   = ", p.a, Precision::single, " mm hour^-n"},
        {EMPTY, 2, " n   = ", p.n, Precision::single, EMPTY},
        {EMPTY, 2, " n'  = ", p.n_eff, Precision::single, EMPTY},
        {"Gauckler-Strickler roughness coefficient", 0, " KS  = ", p.ks, Precision::single,
         " m^(1/3)/s"},
        {"Numbers of lines to design", 1, " N   = ", p.line_count, Precision::single, EMPTY},
        {"Tolerance value", 1, " MIN = ", p.tolerance, Precision::double_precision, EMPTY},
    };
    for (const DataLine& line : lines) {
        write_text(report, line.text, Separator::zone);
        for (int zone = 0; zone < line.empty_zones; ++zone)
            write_separator(report, Separator::zone);
        write_text(report, line.label, Separator::stay);
        // The last item written must end the line: the value when there is no unit, otherwise the
        // unit.
        const Separator after_value = line.unit.empty() ? Separator::end : Separator::stay;
        if (line.precision == Precision::single) {
            // The cast gives back the float that was widened into the table, unchanged.
            write_single(report, static_cast<float>(line.value), after_value);
        } else {
            write_double(report, line.value, after_value);
        }
        if (!line.unit.empty()) write_text(report, line.unit, Separator::end);
    }
}

}  // namespace

std::string report_name(const LineStorage& storage) {
    return name_from_labels(storage, REPORT_PREFIX, REPORT_SUFFIX);
}

// The extension is appended as it is, so it must bring its own dot.
std::string results_name(const LineStorage& storage, std::string_view extension) {
    return name_from_labels(storage, REPORT_PREFIX, extension);
}

std::string copy_name(const LineStorage& storage) {
    return name_from_labels(storage, COPY_PREFIX, COPY_SUFFIX);
}

// Shares the suffix of the report; only the prefix keeps the two names apart.
std::string answers_name(const LineStorage& storage) {
    return name_from_labels(storage, ANSWERS_PREFIX, REPORT_SUFFIX);
}

void open_report(TextChannel& report, const std::string& name) { open_output(report, name); }

// Only writes: opening and closing the channel is left to the caller, so a memory channel serves
// as well as a file.
void write_report_header(TextChannel& report, const SystemParameters& parameters,
                         const LineStorage& storage) {
    write_banner(report, REPORT_BANNER_BLANK_LINES);
    write_text(report, RULE_LINE, Separator::end);
    write_text(report, DEFINED_BY, Separator::end);
    write_text(report, BLANK_LINE, Separator::end);
    write_data_block(report, parameters);
    write_text(report, RULE_LINE, Separator::end);

    write_text(report, SUMMARY_TITLE, Separator::end);
    write_lines_summary_head(report, SURFACE_UNIT_HA);
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        const LineRecord& record = storage.record(k);
        // The unit in the head and the value in each row are passed separately and have to agree,
        // here both in hectares. The record goes in with its label as read, not in the form used
        // for file names.
        write_lines_summary_row(report, record, record.surface_ha);
    }
}

}  // namespace stormsewer
