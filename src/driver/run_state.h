// What a run owns from start to exit, and what one line computes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "design/line_design.h"
#include "driver/answers_record.h"
#include "driver/command_line.h"
#include "hydrology/catchment.h"
#include "hydrology/storage_iteration.h"
#include "input/duct_table.h"
#include "input/ground_levels.h"
#include "input/line_storage.h"
#include "input/system_parameters.h"
#include "text/console.h"
#include "text/input_channel.h"
#include "text/keyboard.h"

namespace stormsewer {

// What one run owns, from start to exit.
struct RunState {
    RunOptions options;
    Channels channels;
    InputChannel system_file;  // input_system.dat, read from the parameters to the records
    // input_system.dat opened once and locked for the whole run: one run at
    // a time designs the system of a folder.
    std::shared_ptr<console::ReadableFile> system_lock;
    // The copy of input_system.dat, its bytes written as they are read.
    console::WholeFile system_copy;
    SystemParameters parameters;
    DuctTable duct_table;
    LineStorage lines;
    std::vector<GroundLevels> ground;            // with --levels: entry k - 1 for line k
    DesignMode design_mode = DesignMode::speed;  // set once, at the menu
    Catchment catchment;                         // the sums over the lines designed so far
    float system_phi_tot = 0;                    // PHI tot. of the last line designed: the system's
    std::string report_file_name;
    std::string copy_file_name;
    AnswersRecord answers_record;
};

// What one line computes, made afresh for each line: its catchment figures,
// the working values of its storage iteration and its design values.
struct LineWork {
    LineCatchment catchment;
    StorageIteration iteration;
    LineDesign design;
};

}  // namespace stormsewer
