// The report file: its name from the labels of the first and the last line,
// its creation, and its head (banner, data of the system, lines summary).
#include "report/report_file.h"

#include <string_view>

#include "input/line_records.h"
#include "report/banner.h"

namespace stormsewer {

namespace {

constexpr std::string_view REPORT_PREFIX = "line_from_";
constexpr std::string_view COPY_PREFIX = "input_system_from_";
constexpr std::string_view NAME_JOINT = "_to_";
constexpr std::string_view REPORT_SUFFIX = ".txt";
constexpr std::string_view COPY_SUFFIX = ".dat";

// Characters that may not change where a file is written, nor stand in a
// file name on any system the program runs on.
constexpr std::string_view UNSAFE_IN_FILE_NAME = "/\\:*?\"<>|";
constexpr char SAFE_REPLACEMENT = '_';

constexpr int REPORT_BANNER_BLANK_LINES = 2;

constexpr std::string_view RULE =
    "___________________________________________________________________________";
constexpr std::string_view DEFINED_BY = "                  The system is defined by input_system.dat";
constexpr std::string_view BLANK_LINE = " ";
constexpr std::string_view EMPTY = "";
constexpr std::string_view SUMMARY_TITLE = "                         SUMMARY OF LINES INSERTED";
constexpr std::string_view SURFACE_UNIT_HA = "   ha";

bool is_unsafe(char character) {
    const auto code = static_cast<unsigned char>(character);
    return code < 32 || code == 127 || UNSAFE_IN_FILE_NAME.find(character) != std::string_view::npos;
}

std::string name_from_labels(const LineStorage& storage, std::string_view prefix,
                             std::string_view suffix) {
    std::string first;
    std::string last;
    if (storage.size() > 0) {
        first = file_name_label(storage.record(1).label);
        last = file_name_label(storage.record(storage.size()).label);
    }
    std::string name;
    name.append(prefix).append(first).append(NAME_JOINT).append(last).append(suffix);
    return name;
}

// The data of the system: every text that ends in "= " starts in the fourth
// print zone, column 43; empty zones carry the shorter texts there.
void write_data_block(TextChannel& report, const SystemParameters& parameters) {
    write_text(report, "First value of v0", Separator::zone);
    write_text(report, EMPTY, Separator::zone);
    write_text(report, " v0  = ", Separator::stay);
    write_single(report, parameters.v0, Separator::stay);
    write_text(report, " m^3/ha", Separator::end);

    write_text(report, "Coefficients of IFD curve", Separator::zone);
    write_text(report, EMPTY, Separator::zone);
    write_text(report, " a   = ", Separator::stay);
    write_single(report, parameters.a, Separator::stay);
    write_text(report, " mm hour^-n", Separator::end);

    write_text(report, EMPTY, Separator::zone);
    write_text(report, EMPTY, Separator::zone);
    write_text(report, EMPTY, Separator::zone);
    write_text(report, " n   = ", Separator::stay);
    write_single(report, parameters.n, Separator::end);

    write_text(report, EMPTY, Separator::zone);
    write_text(report, EMPTY, Separator::zone);
    write_text(report, EMPTY, Separator::zone);
    write_text(report, " n'  = ", Separator::stay);
    write_single(report, parameters.n_eff, Separator::end);

    write_text(report, "Gauckler-Strickler roughness coefficient", Separator::zone);
    write_text(report, " KS  = ", Separator::stay);
    write_single(report, parameters.ks, Separator::stay);
    write_text(report, " m^(1/3)/s", Separator::end);

    write_text(report, "Numbers of lines to design", Separator::zone);
    write_text(report, EMPTY, Separator::zone);
    write_text(report, " N   = ", Separator::stay);
    write_single(report, parameters.line_count, Separator::end);

    write_text(report, "Tolerance value", Separator::zone);
    write_text(report, EMPTY, Separator::zone);
    write_text(report, " MIN = ", Separator::stay);
    write_double(report, parameters.tolerance, Separator::end);
}

}  // namespace

std::string file_name_label(std::string_view label) {
    std::string safe(label);
    for (char& character : safe) {
        if (is_unsafe(character)) character = SAFE_REPLACEMENT;
    }
    return safe;
}

std::string report_name(const LineStorage& storage) {
    return name_from_labels(storage, REPORT_PREFIX, REPORT_SUFFIX);
}

std::string copy_name(const LineStorage& storage) {
    return name_from_labels(storage, COPY_PREFIX, COPY_SUFFIX);
}

void open_report(TextChannel& report, const std::string& name) { open_output(report, name); }

void write_report_header(TextChannel& report, const SystemParameters& parameters,
                         const LineStorage& storage) {
    write_banner(report, REPORT_BANNER_BLANK_LINES);
    write_text(report, RULE, Separator::end);
    write_text(report, DEFINED_BY, Separator::end);
    write_text(report, BLANK_LINE, Separator::end);
    write_data_block(report, parameters);
    write_text(report, RULE, Separator::end);

    write_text(report, SUMMARY_TITLE, Separator::end);
    write_lines_summary_head(report, SURFACE_UNIT_HA);
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        const LineRecord& record = storage.record(k);
        write_lines_summary_row(report, record, record.surface_ha);
    }
}

}  // namespace stormsewer
