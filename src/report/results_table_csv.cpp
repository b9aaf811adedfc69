/*
 * Builds the CSV text of the results in memory, header first, then a row for each line of the
 * storage. A row starts with the quoted-if-needed label, and append_value adds each later column
 * behind a comma. The caller gets the whole table as one string; nothing is written here.
 */
#include "report/results_table_csv.h"

#include <charconv>

#include "report/final_summary.h"
#include "text/shortest_decimal.h"

namespace stormsewer {

namespace {

constexpr std::string_view CSV_LINE_END = "\r\n";
constexpr std::string_view NEEDS_QUOTES = ",\"\r\n";

// Adds the value unquoted, so it must hold none of the characters in NEEDS_QUOTES.
void append_value(std::string& row, const std::string& value) {
    row += ',';
    row += value;
}

}  // namespace

std::string kind_name(std::int16_t kind) {
    switch (kind) {
        case EXT: return "EXT";
        case INT: return "INT";
        case MAIN: return "MAIN";
        default: break;
    }
    // An int16_t needs at most six characters (-32768), so the conversion cannot run out of room.
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, kind);
    return std::string(digits, result.ptr);
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(NEEDS_QUOTES) == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (const char character : text) {
        // A quote is doubled: 12" pipe becomes "12"" pipe".
        if (character == '"') quoted += '"';
        quoted += character;
    }
    quoted += '"';
    return quoted;
}

std::string results_table_csv(const LineStorage& storage) {
    std::string table;
    table.append(RESULTS_TABLE_HEADER).append(CSV_LINE_END);
    // Records count from 1; an empty storage gives the header alone.
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        const LineRecord& record = storage.record(k);
        const LineResult& result = storage.result(k);
        std::string row = csv_field(record.label);
        // The order of these calls must match RESULTS_TABLE_HEADER.
        append_value(row, kind_name(record.kind));
        append_value(row, shortest_decimal(record.length_m));
        append_value(row, shortest_decimal(square_metres(result.total_surface_ha)));
        append_value(row, shortest_decimal(result.diameter_m));
        append_value(row, shortest_decimal(result.fill_ratio));
        append_value(row, shortest_decimal(result.speed_ms));
        append_value(row, shortest_decimal(result.flow_ls));
        append_value(row, shortest_decimal(result.slope));
        append_value(row, shortest_decimal(result.shear_stress));
        table.append(row).append(CSV_LINE_END);
    }
    return table;
}

}  // namespace stormsewer
