// The line records of input_system.dat (five file lines each) and the lines
// summary they are echoed in.
#pragma once

#include <cstdint>
#include <string_view>

#include "input/line_storage.h"
#include "text/field_reader.h"
#include "text/input_channel.h"
#include "text/text_channel.h"

namespace stormsewer {

enum class RecordsOutcome { compatible, extra_content, incomplete };

// Reads up to `line_count` records into the storage, writes the lines summary,
// the two blank lines and the end-of-file message, and closes the file.
// Reading stops at the first incomplete record (one whose label, surface,
// length, PHI or kind field is read after the data has ended); the summary
// then shows the complete records only.
RecordsOutcome read_line_records(InputChannel& file, InputSource& source, TextChannel& console,
                                 std::uint64_t line_count, LineStorage& storage);

// The two column-heading lines of a lines summary, shared by the console and
// the report, which differ in the unit of the surface column.
void write_lines_summary_head(TextChannel& channel, std::string_view surface_unit);
// One row of a lines summary, with the surface as the caller shows it (m^2 as
// read on the console, hectares in the report).
void write_lines_summary_row(TextChannel& channel, const LineRecord& record, float surface);

}  // namespace stormsewer
