// Everything one run owns, from start to exit.
#pragma once

#include <cstddef>
#include <string>

#include "design/line_design.h"
#include "driver/answers_record.h"
#include "driver/command_line.h"
#include "hydrology/catchment.h"
#include "hydrology/storage_iteration.h"
#include "input/duct_table.h"
#include "input/line_storage.h"
#include "input/system_parameters.h"
#include "text/input_channel.h"
#include "text/keyboard.h"

namespace stormsewer {

struct RunState {
    RunOptions options;
    Channels channels;
    InputChannel system_file;  // input_system.dat, open from the parameters to the records
    SystemParameters parameters;
    DuctTable duct_table;
    LineStorage lines;
    DesignMode design_mode = DesignMode::speed;  // set once, at the menu
    std::size_t current_line = 0;                // k of the line being designed
    Catchment catchment;
    StorageIteration iteration;
    LineDesign design;
    std::string report_file_name;
    std::string copy_file_name;
    AnswersRecord answers_record;
};

}  // namespace stormsewer
