// The command line: with no arguments the interactive program; options for
// the automatic design and the extra outputs; the check and join commands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "design/design_limits.h"
#include "design/design_mode.h"
#include "design/pipe_levels.h"
#include "hydrology/design_storm.h"

namespace stormsewer {

// The largest y/D the automatic design accepts, and its catalogue of
// commercial diameters, in m.
inline constexpr float DEFAULT_MAX_FILL = 0.85f;
// The least slope of --slope terrain, where the ground falls less or rises.
inline constexpr float DEFAULT_MIN_SLOPE = 0.001f;
inline const std::vector<float> DEFAULT_DIAMETERS = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f,
                                                     1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f,
                                                     1.8f, 2.0f, 2.2f, 2.4f, 2.6f, 2.8f, 3.0f};

// --speed V, --shear TAU or --slope I: the program answers its own dialog.
// --slope terrain: each line's slope from the ground, at least min_slope.
struct AutomaticDesign {
    DesignMode mode = DesignMode::speed;
    float fixed_value = 0;
    bool terrain_slope = false;
    float min_slope = DEFAULT_MIN_SLOPE;
    float max_fill = DEFAULT_MAX_FILL;
    std::vector<float> diameters = DEFAULT_DIAMETERS;  // rising, each once
};

// What a design run does beyond the plain program.
struct RunOptions {
    std::optional<AutomaticDesign> automatic;
    bool csv = false;
    bool plot = false;
    bool swmm = false;  // line_from_<first>_to_<last>.inp, run under `storm`
    DesignStorm storm;
    bool record = false;                     // implied by an automatic design
    std::optional<std::string> resume_file;  // answers taken first, as if piped
    std::string resume_answers;              // its bytes, read whole at the start
    std::optional<std::string> levels_file;  // the ground along the lines
    double least_cover_m = DEFAULT_LEAST_COVER_M;
    DesignLimits limits;  // warned of after the design
};

struct CheckRequest {
    std::string system_file = "input_system.dat";
    std::optional<std::string> levels_file;
};

struct JoinRequest {
    std::string output;
    std::vector<std::string> inputs;
    bool force = false;
};

enum class Command { design, check, join, done };

struct CommandLine {
    Command command = Command::design;
    RunOptions run;
    CheckRequest check;
    JoinRequest join;
    // Command::done: --help, --version or a wrong command line; the text
    // already went to its stream and this is the exit status.
    int exit_status = 0;
};

// Parses the arguments. --help and --version write to standard output and
// give status 0; a wrong command line writes a message and the usage to
// standard error and gives status 2. Nothing else is done.
CommandLine parse_command_line(int argc, const char* const* argv);

}  // namespace stormsewer
