/*
 * Turns the records and results of a system into CSV text, one complete line per call of the
 * caller's `write`. The row function walks the lines in storage order, formats each value and
 * joins them with commas, and adds seven level columns when pipe levels are given. The columns are
 * tied to the two header constants by position alone, so a column added or moved here has to
 * change there too.
 */
#include "report/results_table_csv.h"

#include <charconv>
#include <cmath>

#include "report/final_summary.h"
#include "text/shortest_decimal.h"

namespace stormsewer {

namespace {

constexpr std::string_view CSV_LINE_END = "\r\n";
constexpr std::string_view NEEDS_QUOTES = ",\"\r\n";

void append_value(std::string& row, const std::string& value) {
    row += ',';
    row += value;
}

// A level in m to the millimetre; a value that rounds to zero is written
// "0.000", never "-0.000".
void append_millimetres(std::string& row, double metres) {
    row += ',';
    row += fixed_places(std::round(metres * 1000) / 1000, 3, TrailingZeros::kept);
}

}  // namespace

std::string kind_name(std::int16_t kind) {
    switch (kind) {
        case EXT: return "EXT";
        case INT: return "INT";
        case MAIN: return "MAIN";
        default: break;
    }
    // Long enough for "-32768", six characters. to_chars adds no terminating null, so the end it
    // returns sets the length of the string.
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, kind);
    return std::string(digits, result.ptr);
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(NEEDS_QUOTES) == std::string_view::npos) return std::string(text);
    // The label A,1 becomes "A,1" and B"2 becomes "B""2": an inner quote is put in twice, once by
    // the test and once as the character itself.
    std::string quoted = "\"";
    for (const char character : text) {
        if (character == '"') quoted += '"';
        quoted += character;
    }
    quoted += '"';
    return quoted;
}

void write_results_table_csv(const LineStorage& storage, const std::vector<PipeLevels>* levels,
                             const std::function<void(std::string_view)>& write) {
    // One string is reused for every line, so the view given to `write` holds only until the next
    // row is put together; a receiver that keeps the text must copy it.
    std::string row(RESULTS_TABLE_HEADER);
    if (levels != nullptr) row += LEVELS_COLUMNS_HEADER;
    row += CSV_LINE_END;
    write(row);
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        const LineRecord& record = storage.record(k);
        const LineResult& result = storage.result(k);
        // Only the label can hold a comma or a quote of the user's, so it alone goes through
        // csv_field.
        row = csv_field(record.label);
        append_value(row, kind_name(record.kind));
        append_value(row, shortest_decimal(record.length_m));
        // As an engineer reads it: 18500, not the 18500.00023841858 that ten
        // thousand times the single in hectares is.
        append_value(row,
                     shortest_decimal(static_cast<float>(square_metres(result.total_surface_ha))));
        append_value(row, shortest_decimal(result.diameter_m));
        append_value(row, shortest_decimal(result.fill_ratio));
        append_value(row, shortest_decimal(result.speed_ms));
        append_value(row, shortest_decimal(result.flow_ls));
        append_value(row, shortest_decimal(result.slope));
        append_value(row, shortest_decimal(result.shear_stress));
        if (levels != nullptr) {
            // `levels` must have an entry for every line: line k, counted from 1, is entry k - 1.
            const PipeLevels& pipe = (*levels)[k - 1];
            for (const double level :
                 {pipe.ground_up_m, pipe.ground_down_m, pipe.invert_up_m, pipe.invert_down_m,
                  pipe.cover_up_m, pipe.cover_down_m, pipe.drop_m}) {
                append_millimetres(row, level);
            }
        }
        row += CSV_LINE_END;
        write(row);
    }
}

}  // namespace stormsewer
