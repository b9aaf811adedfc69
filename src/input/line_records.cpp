// The line records of input_system.dat, five file lines each: label,
// surface, length, PHI and kind, every value followed by a description.
#include "input/line_records.h"

#include <string>
#include <utility>


namespace stormsewer {

namespace {

constexpr const char* SUMMARY_TITLE = "SUMMARY OF LINES INSERTED";
constexpr const char* SURFACE_UNIT_M2 = "   m^2";
constexpr const char* COMPATIBLE_MESSAGE = "Number of lines compatible with the input file";
constexpr const char* CHECK_MESSAGE =
    "Make attention, check if input file has the correct number of lines";

// Surfaces are read in m^2 and held in hectares.
constexpr double HECTARES_PER_M2 = 0.0001;

// One record as read, with the surface in m^2 for the console. `complete`
// is false when a label, surface, length, PHI or kind field was read after
// the data had ended; descriptions do not count.
struct RecordRead {
    LineRecord record;
    float surface_m2 = 0;
    bool complete = true;
};

RecordRead read_record(InputChannel& file, InputSource& source) {
    RecordRead read;
    LineRecord& record = read.record;

    bool complete = read_value_line(file, source, record.label, read_text);
    complete &= read_value_line(file, source, read.surface_m2, read_single);
    record.surface_ha = static_cast<float>(HECTARES_PER_M2 * static_cast<double>(read.surface_m2));
    complete &= read_value_line(file, source, record.length_m, read_single);
    complete &= read_value_line(file, source, record.phi, read_single);
    complete &= read_value_line(file, source, record.kind, read_int16);

    read.complete = complete;
    return read;
}

}  // namespace

void write_lines_summary_head(TextChannel& channel, std::string_view surface_unit) {
    write_text(channel, "Label", Separator::zone);
    write_text(channel, "Surface", Separator::zone);
    write_text(channel, "Length", Separator::zone);
    write_text(channel, "PHI", Separator::stay);
    write_text(channel, "         EXT/INT/MAIN", Separator::end);

    write_text(channel, "    -", Separator::zone);
    write_text(channel, surface_unit, Separator::zone);
    write_text(channel, "    m", Separator::zone);
    write_text(channel, " -", Separator::zone);
    write_text(channel, " 0/1/2", Separator::end);
}

void write_lines_summary_row(TextChannel& channel, const LineRecord& record, float surface) {
    ItemWriter row(channel);
    row.literal("    ", Separator::stay);
    row.text(record.label, Separator::zone);
    row.literal(" ", Separator::stay);
    row.single(surface, Separator::zone);
    row.literal("  ", Separator::stay);
    row.single(record.length_m, Separator::zone);
    row.single(record.phi, Separator::zone);
    row.literal("  ", Separator::stay);
    row.int16(record.kind, Separator::end);
}

RecordsOutcome read_line_records(InputChannel& file, InputSource& source, TextChannel& console,
                                 std::uint64_t line_count, LineStorage& storage) {
    write_text(console, SUMMARY_TITLE, Separator::end);
    write_lines_summary_head(console, SURFACE_UNIT_M2);

    // The storage grows record by record, so a huge N over a short file
    // costs nothing before the reading stops.
    bool incomplete = false;
    for (std::uint64_t k = 1; k <= line_count; ++k) {
        RecordRead read = read_record(file, source);
        if (!read.complete) {
            incomplete = true;
            break;
        }
        write_lines_summary_row(console, read.record, read.surface_m2);
        storage.records.add(std::move(read.record));
        storage.results.push_back(LineResult{});
    }

    write_text(console, " ", Separator::end);
    write_text(console, " ", Separator::end);

    RecordsOutcome outcome = RecordsOutcome::incomplete;
    if (!incomplete) {
        outcome = at_end_of_file(file) ? RecordsOutcome::compatible : RecordsOutcome::extra_content;
    }
    write_text(console, outcome == RecordsOutcome::compatible ? COMPATIBLE_MESSAGE : CHECK_MESSAGE,
               Separator::end);

    close_channel(file);
    return outcome;
}

}  // namespace stormsewer
