/*
 * Turns the arguments of the program into a CommandLine: a design run with its options, a check, a
 * join, or nothing left to do but exit with a status. CLI11 first stores the values of the design
 * options as plain text; run_options then converts them and checks which may go together, so it
 * must run after the parse. What it refuses is thrown as UsageError and caught in
 * parse_command_line, next to CLI11's own errors, where both become a message, the usage and
 * status 2. Help and version also arrive there as exceptions.
 */
#include "driver/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <CLI/CLI.hpp>

#include "program_version.h"
#include "text/console.h"
#include "text/shortest_decimal.h"
#include "text/whole_file.h"

namespace stormsewer {

namespace {

constexpr const char* PROGRAM_NAME = "stormsewer";

constexpr const char* USAGE =
    "Usage: stormsewer [--speed V | --shear TAU | --slope I | --slope terrain [--min-slope I]]\n"
    "                  [--fill F] [--diameters LIST] [--levels FILE [--cover C] [--max-depth M]]\n"
    "                  [--v-min V] [--v-max V] [--tau-min TAU]\n"
    "                  [--csv] [--plot] [--swmm [--storm-minutes T] [--storm-step S]]\n"
    "                  [--record | --resume FILE]\n"
    "       stormsewer check [--levels FILE] [FILE]\n"
    "       stormsewer join -o OUT [--force] FILE1 FILE2 ...\n"
    "Run 'stormsewer --help' for more.\n";

constexpr const char* DESCRIPTION =
    "Design of a storm sewer system by the linear reservoir model.\n"
    "With no option the design is interactive: it reads input_system.dat and\n"
    "circular_duct.dat of the current folder, asks which quantity is fixed and\n"
    "designs every line through the dialog, writing the report\n"
    "line_from_<first>_to_<last>.txt and the copy input_system_from_<first>_to_<last>.dat.\n"
    "With --speed, --shear or --slope the program designs every line on its own,\n"
    "choosing for each the smallest diameter of the catalogue that meets the limits.";

// A wrong command line: what is wrong, then the usage.
struct UsageError {
    std::string message;
};

constexpr std::string_view TERRAIN = "terrain";

// A number of the command line, read the same whatever the locale.
template <typename Number = float>
Number positive_number(const std::string& text, const std::string& what) {
    // The value must fill the whole text and be finite and above zero. "1e-3" is read; "1.5m" is
    // refused because the conversion stops before the "m", " 1" because it skips no blanks, and
    // "inf" because it converts but is not finite. "+-1" passes the sign skip, reads as -1 and
    // fails the last test. The range is that of Number: "1e39" is too large for float but not for
    // double.
    Number value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // "+1" is as positive as "1" (the conversion itself takes no sign).
    if (!text.empty() && text[0] == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (text.empty() || error != std::errc() || end != last || !std::isfinite(value) ||
        !(value > 0)) {
        throw UsageError{what + " must be a positive number, not '" + text + "'"};
    }
    return value;
}

// Gives the catalogue in ascending order without duplicates: "0.6,0.4,0.60" becomes 0.4, 0.6. An
// empty item, as in "0.3,,0.4" or after a trailing comma, is refused by positive_number, so the
// list has at least one diameter.
std::vector<float> diameter_list(const std::string& text) {
    std::vector<float> diameters;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // For the last item `comma` is npos; the count is then far beyond the end, and substr cuts
        // it to the rest of the text.
        const std::string item = text.substr(start, comma - start);
        diameters.push_back(positive_number(item, "every diameter of --diameters"));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The order matters beyond this function: AutomaticAnswers tries the diameters as they stand
    // and relies on the smallest coming first. It also brings equal values together, as
    // std::unique drops adjacent ones only.
    std::sort(diameters.begin(), diameters.end());
    diameters.erase(std::unique(diameters.begin(), diameters.end()), diameters.end());
    return diameters;
}

void write_usage() {
    std::istringstream lines(USAGE);
    // The usage is split because write_stderr_line is given one line at a time; the newline that
    // ends USAGE yields no empty line after the last.
    for (std::string text; std::getline(lines, text);) console::write_stderr_line(text);
}

// The help or the version; false, with a message, when standard output
// cannot take it.
bool write_stdout_text(const std::string& text) {
    std::string reason;
    if (console::write_stdout(text, reason)) return true;
    console::write_stderr_line("stormsewer: cannot write to standard output: " + reason);
    return false;
}

// The values as typed, before any conversion, so that positive_number reads the numbers and words
// its own messages. Whether an option was given is asked of app.count, not judged from an empty
// text here.
struct ParsedOptions {
    std::string speed, shear, slope, fill, diameters, min_slope, cover;
    std::string v_min, v_max, tau_min, max_depth;
    bool csv = false, plot = false, swmm = false, record = false;
    std::string storm_minutes, storm_step;
    std::string resume, levels;
};

// The longest design storm, ten days, in minutes.
constexpr float LONGEST_STORM_MINUTES = 14400;

// Reads a whole number of minutes from 1 to 14400. "1e2" gives 100, while "7.5" is refused. Both
// tests come before the cast, which therefore loses no fraction and cannot overflow an int.
int storm_minutes(const std::string& text, const std::string& option) {
    const std::string what = "the value of " + option;
    const float value = positive_number(text, what);
    if (value != std::floor(value)) {
        throw UsageError{what + " must be a whole number of minutes, not '" + text + "'"};
    }
    if (value > LONGEST_STORM_MINUTES) {
        throw UsageError{what + " must not be above 14400 (ten days), not '" + text + "'"};
    }
    return static_cast<int>(value);
}

// Also runs when no storm option is given, and then returns the defaults of DesignStorm.
DesignStorm storm_options(const ParsedOptions& parsed, const CLI::App& app) {
    DesignStorm storm;
    const bool has_minutes = app.count("--storm-minutes") > 0;
    const bool has_step = app.count("--storm-step") > 0;
    if ((has_minutes || has_step) && !parsed.swmm) {
        throw UsageError{std::string(has_minutes ? "--storm-minutes" : "--storm-step") +
                         " needs --swmm"};
    }
    if (has_minutes) storm.duration_min = storm_minutes(parsed.storm_minutes, "--storm-minutes");
    if (has_step) storm.step_min = storm_minutes(parsed.storm_step, "--storm-step");
    // Tested once both values are settled, so an option given alone must fit the default of the
    // other: with the default 120 minutes, a step of 7 leaves 1 minute over and is refused. A step
    // longer than the storm fails too, as 5 % 10 is 5. A step read from the command line is at
    // least 1, so it cannot divide by zero.
    if (storm.duration_min % storm.step_min != 0) {
        throw UsageError{"the storm of " + std::to_string(storm.duration_min) +
                         " minutes is not a whole number of steps of " +
                         std::to_string(storm.step_min) + " minutes"};
    }
    return storm;
}

// Builds the options of a design run, throwing UsageError at the first value or combination
// refused. The fixed value is settled first, because later checks ask whether `options.automatic`
// is set and write into it.
RunOptions run_options(const ParsedOptions& parsed, const CLI::App& app) {
    RunOptions options;
    options.csv = parsed.csv;
    options.plot = parsed.plot;
    options.swmm = parsed.swmm;
    options.storm = storm_options(parsed, app);
    options.record = parsed.record;

    // `text` refers to the strings of `parsed`, so the table copies none of them.
    const struct {
        const char* name;
        const std::string& text;
        DesignMode mode;
    } fixed_values[] = {
        {"--speed", parsed.speed, DesignMode::speed},
        {"--shear", parsed.shear, DesignMode::shear_stress},
        {"--slope", parsed.slope, DesignMode::slope},
    };
    for (const auto& fixed : fixed_values) {
        if (app.count(fixed.name) == 0) continue;
        // Already set means that an earlier row of the table was given as well, so a second fixed
        // value is refused rather than replacing the first.
        if (options.automatic) {
            throw UsageError{"only one of --speed, --shear and --slope may be given"};
        }
        AutomaticDesign automatic;
        automatic.mode = fixed.mode;
        // The word is accepted for --slope alone and must match exactly; "--speed terrain" goes on
        // to positive_number and is refused there. With terrain no fixed value is read, since the
        // slope of each line is worked out from its ground.
        if (fixed.mode == DesignMode::slope && fixed.text == TERRAIN) {
            automatic.terrain_slope = true;
        } else {
            automatic.fixed_value =
                positive_number(fixed.text, std::string("the value of ") + fixed.name);
        }
        options.automatic = automatic;
    }
    const bool terrain = options.automatic && options.automatic->terrain_slope;
    const bool has_levels = app.count("--levels") > 0;
    if (terrain && !has_levels) throw UsageError{"--slope terrain needs --levels FILE"};
    if (app.count("--min-slope") > 0) {
        // Passing this test implies that `options.automatic` is set, which the assignment below
        // needs.
        if (!terrain) throw UsageError{"--min-slope goes only with --slope terrain"};
        options.automatic->min_slope =
            positive_number(parsed.min_slope, "the value of --min-slope");
    }
    if (has_levels) options.levels_file = parsed.levels;
    if (app.count("--cover") > 0) {
        // Without levels, the ground of the SWMM file lies the cover over the crowns.
        if (!has_levels && !parsed.swmm) throw UsageError{"--cover needs --levels FILE or --swmm"};
        options.least_cover_m = positive_number<double>(parsed.cover, "the value of --cover");
    }

    DesignLimits& limits = options.limits;
    if (app.count("--v-min") > 0)
        limits.v_min_ms = positive_number<double>(parsed.v_min, "the value of --v-min");
    if (app.count("--v-max") > 0)
        limits.v_max_ms = positive_number<double>(parsed.v_max, "the value of --v-max");
    // Compared after both options are taken in, so one given alone is held against the default of
    // the other: --v-min 6 is refused beside the default --v-max of 5. Equal limits are refused
    // too.
    if (!(limits.v_min_ms < limits.v_max_ms)) {
        throw UsageError{"--v-min (" + shortest_decimal(limits.v_min_ms) +
                         " m/s) must be below --v-max (" + shortest_decimal(limits.v_max_ms) +
                         " m/s)"};
    }
    if (app.count("--tau-min") > 0)
        limits.tau_min = positive_number<double>(parsed.tau_min, "the value of --tau-min");
    if (app.count("--max-depth") > 0) {
        if (!has_levels) throw UsageError{"--max-depth needs --levels FILE"};
        limits.max_depth_m = positive_number<double>(parsed.max_depth, "the value of --max-depth");
    }

    const bool has_fill = app.count("--fill") > 0;
    const bool has_diameters = app.count("--diameters") > 0;
    // Guards the two assignments through `options.automatic` further down. When both options lack
    // a fixed value, the message names --fill.
    if ((has_fill || has_diameters) && !options.automatic) {
        throw UsageError{std::string(has_fill ? "--fill" : "--diameters") +
                         " needs a fixed value: --speed, --shear or --slope"};
    }
    if (has_fill) {
        const float fill = positive_number(parsed.fill, "the value of --fill");
        // The lower end is covered by positive_number, so the accepted range is 0 < F <= 1, with 1
        // a pipe filled to its crown.
        if (fill > 1)
            throw UsageError{"the value of --fill must not be above 1, not '" + parsed.fill + "'"};
        options.automatic->max_fill = fill;
    }
    if (has_diameters) options.automatic->diameters = diameter_list(parsed.diameters);

    if (app.count("--resume") > 0) {
        if (options.automatic) {
            throw UsageError{"--resume cannot be used with --speed, --shear or --slope"};
        }
        std::string answers;
        std::string reason;
        // The answers are read whole now and kept in memory, so the run does not depend on what
        // later happens to the file, which it may itself write again. A file that cannot be read
        // ends as a usage error, before the design starts.
        if (!read_whole_file(parsed.resume, answers, reason)) {
            throw UsageError{"cannot read the answers file " + parsed.resume + ": " + reason};
        }
        options.resume_file = parsed.resume;
        options.resume_answers = std::move(answers);
    }
    // An automatic or resumed run keeps its answers whether or not --record was given.
    if (options.automatic || options.resume_file) options.record = true;
    return options;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine line;
    // The options below are bound to members of `parsed` and `line` by reference and filled in
    // during the parse, so both objects must outlive it.
    ParsedOptions parsed;

    CLI::App app{DESCRIPTION, PROGRAM_NAME};
    app.set_version_flag("--version",
                         std::string(PROGRAM_NAME) + " " + std::string(PROGRAM_VERSION));
    app.add_option("--speed", parsed.speed, "design every line at this fixed speed, m/s")
        ->type_name("V");
    app.add_option("--shear", parsed.shear, "design every line at this fixed shear stress, N/m^2")
        ->type_name("TAU");
    app.add_option("--slope", parsed.slope,
                   "design every line at this fixed slope, or with 'terrain' (and --levels) "
                   "at the fall of the ground along it")
        ->type_name("I");
    app.add_option("--min-slope", parsed.min_slope,
                   "with --slope terrain: the least slope (default 0.001)")
        ->type_name("I");
    app.add_option("--fill", parsed.fill,
                   "with a fixed value: the largest accepted y/D, 0 < F <= 1 (default 0.85)")
        ->type_name("F");
    app.add_option("--diameters", parsed.diameters,
                   "with a fixed value: the catalogue of diameters in m, comma-separated "
                   "(default 0.3,0.4,...,1.6,1.8,...,3.0)")
        ->type_name("LIST");
    app.add_flag("--csv", parsed.csv, "also write the results as line_from_<first>_to_<last>.csv");
    app.add_flag("--plot", parsed.plot,
                 "also draw the profile of the system as line_from_<first>_to_<last>.svg");
    app.add_flag("--swmm", parsed.swmm,
                 "also write the system as a SWMM 5 input file, line_from_<first>_to_<last>.inp");
    app.add_option("--storm-minutes", parsed.storm_minutes,
                   "with --swmm: the length of the design storm in minutes (default 120)")
        ->type_name("T");
    app.add_option("--storm-step", parsed.storm_step,
                   "with --swmm: the step of the design storm in minutes (default 5)")
        ->type_name("S");
    app.add_flag("--record", parsed.record,
                 "keep the answers in answers_from_<first>_to_<last>.txt");
    app.add_option("--resume", parsed.resume, "take the answers of FILE first, then go on asking")
        ->type_name("FILE");
    app.add_option("--levels", parsed.levels,
                   "lay the pipes on the ground of FILE (label,ground_up_m,ground_down_m, one "
                   "row a line)")
        ->type_name("FILE");
    app.add_option("--cover", parsed.cover,
                   "with --levels or --swmm: the least cover over the crown, m (default 1.0)")
        ->type_name("C");
    app.add_option("--max-depth", parsed.max_depth,
                   "with --levels: warn of an invert deeper below the ground, m (default 5)")
        ->type_name("M");
    app.add_option("--v-min", parsed.v_min,
                   "warn of a line slower than this, m/s: deposits (default 0.5)")
        ->type_name("V");
    app.add_option("--v-max", parsed.v_max,
                   "warn of a line faster than this, m/s: scour (default 5)")
        ->type_name("V");
    app.add_option("--tau-min", parsed.tau_min,
                   "warn of a line of a lower shear stress, N/m^2 (default 1.0)")
        ->type_name("TAU");

    CLI::App* check =
        app.add_subcommand("check", "check a system file and the circular_duct.dat of its folder");
    check->add_option("FILE", line.check.system_file, "the system file (input_system.dat)");
    // Kept apart from `line.check` so that its levels file is set only when the option was given.
    std::string check_levels;
    check->add_option("--levels", check_levels, "also check the levels file FILE against it")
        ->type_name("FILE");
    CLI::App* join = app.add_subcommand(
        "join", "join system files, upstream systems first, into one system file");
    // Required within the join command: CLI11 asks for it only when that command is on the command
    // line.
    join->add_option("-o,--output", line.join.output, "the joined system file")
        ->required()
        ->type_name("OUT");
    join->add_flag("--force", line.join.force, "replace OUT if it exists");
    join->add_option("FILES", line.join.inputs, "the system files to join")->required();
    // No command means a design run; check and join cannot be given together.
    app.require_subcommand(0, 1);

    try {
        app.parse(argc, argv);
        // A CLI11 command converts to true once the parse has met it.
        if (*check || *join) {
            // These are options of the program itself, given before the command name, and the
            // command would otherwise ignore them. An option newly added to `app` for the design
            // run must be listed here too. --levels exists twice: "--levels F check" counts on
            // `app` and is refused, while "check --levels F" counts on `check` and is taken below.
            for (const char* option :
                 {"--speed", "--shear", "--slope", "--min-slope", "--fill", "--diameters", "--csv",
                  "--plot", "--swmm", "--storm-minutes", "--storm-step", "--record", "--resume",
                  "--levels", "--cover", "--max-depth", "--v-min", "--v-max", "--tau-min"}) {
                if (app.count(option) > 0) {
                    throw UsageError{std::string(option) + " does not go with the " +
                                     (*check ? "check" : "join") + " command"};
                }
            }
            line.command = *check ? Command::check : Command::join;
            if (check->count("--levels") > 0) line.check.levels_file = check_levels;
        } else {
            line.run = run_options(parsed, app);
        }
    } catch (const CLI::CallForHelp&) {
        // CLI11 derives its help and version exceptions from ParseError, so these two handlers
        // must stay ahead of the one for ParseError, or asking for help would end with status 2.
        // The status is 1 when standard output cannot take the text.
        line.command = Command::done;
        line.exit_status = write_stdout_text(app.help()) ? 0 : 1;
    } catch (const CLI::CallForVersion&) {
        line.command = Command::done;
        line.exit_status =
            write_stdout_text(std::string(PROGRAM_NAME) + " " + std::string(PROGRAM_VERSION) + "\n")
                ? 0
                : 1;
    } catch (const CLI::ParseError& error) {
        // Errors CLI11 finds itself, such as an unknown option or a missing value; they end like a
        // UsageError, with the message first and the usage after it.
        console::write_stderr_line(std::string("stormsewer: ") + error.what());
        write_usage();
        line.command = Command::done;
        line.exit_status = 2;
    } catch (const UsageError& error) {
        console::write_stderr_line("stormsewer: " + error.message);
        write_usage();
        line.command = Command::done;
        line.exit_status = 2;
    }
    return line;
}

}  // namespace stormsewer
