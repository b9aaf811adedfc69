// The report file: its name, its creation and its head.
#pragma once

#include <string>
#include <string_view>

#include "input/file_name_label.h"
#include "input/line_storage.h"
#include "input/system_parameters.h"
#include "text/text_channel.h"

namespace stormsewer {

// "line_from_<label 1>_to_<label N>.txt" and
// "input_system_from_<label 1>_to_<label N>.dat", labels made safe.
std::string report_name(const LineStorage& storage);
// The report's name with another extension (".csv", ".svg"), same labels.
std::string results_name(const LineStorage& storage, std::string_view extension);
std::string copy_name(const LineStorage& storage);
// "answers_from_<label 1>_to_<label N>.txt", the answers of a recorded run.
std::string answers_name(const LineStorage& storage);

// Creates (or empties) the report; the channel stays not open on failure.
void open_report(TextChannel& report, const std::string& name);
// The banner, the data block and the list of the records.
void write_report_header(TextChannel& report, const SystemParameters& parameters,
                         const LineStorage& storage);

}  // namespace stormsewer
