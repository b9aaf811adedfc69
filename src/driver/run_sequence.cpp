#include "driver/run_sequence.h"

#include <cstdint>
#include <new>
#include <string>

#include "driver/line_dialog.h"
#include "input/line_records.h"
#include "report/banner.h"
#include "report/final_summary.h"
#include "report/report_file.h"
#include "text/console.h"

namespace stormsewer {

namespace {

constexpr const char* MENU_LINES[] = {
    "Check the reference variable for the calculus:",
    " ",
    "   -1- v speed in m/s",
    "   -2- TAU shear stress in N/m^2",
    "   -3- i slope of the line",
    " ",
};

// Stops the run: what was written stays written, nothing more is made (the
// copy's temporary goes). A channel that fails meanwhile adds to the message.
int stop(RunState& run, std::string message) {
    try {
        flush_channel(run.channels.console);
    } catch (const WriteFailed&) {
        // the console is lost; the message still goes to standard error
    }
    try {
        close_channel(run.channels.report);
    } catch (const WriteFailed& failure) {
        message += "; cannot write the report " + failure.name + ": " + failure.reason +
                   "; the report is incomplete";
    }
    run.system_file.copy = nullptr;
    close_channel(run.system_file);
    run.system_copy.abandon();
    console::write_stderr_line("stormsewer: " + message);
    return 1;
}

void write_menu(TextChannel& console) {
    clear_screen(console);
    for (const char* line : MENU_LINES) write_text(console, line, Separator::end);
}

void write_line_heading(Channels& channels, const LineRecord& record) {
    clear_screen(channels.console);
    write_text(channels.console, "_______________", Separator::end);
    write_text(channels.console, "  Line from ", Separator::stay);
    write_text(channels.console, record.label, Separator::end);

    write_text(channels.report, " ", Separator::end);
    write_text(channels.report, "_______________", Separator::end);
    write_text(channels.report, "  Line from ", Separator::stay);
    write_text(channels.report, record.label, Separator::end);
}

int run_steps(RunState& run) {
    Channels& channels = run.channels;
    TextChannel& console = channels.console;

    clear_screen(console);
    write_banner(console, 3);

    std::string reason;
    run.system_lock = console::open_regular_file(SYSTEM_FILE_PATH, reason);
    if (!run.system_lock) {
        return stop(run, std::string("cannot open ") + SYSTEM_FILE_NAME +
                             " in the current folder: " + reason);
    }
    if (console::lock_exclusively(*run.system_lock) == console::LockOutcome::held_elsewhere) {
        return stop(run, std::string("another run is designing this system: ") +
                             SYSTEM_FILE_NAME + " of this folder is in use");
    }
    if (!run.system_copy.begin(SYSTEM_FILE_NAME, reason)) {
        return stop(run, std::string("cannot copy ") + SYSTEM_FILE_NAME +
                             " in the current folder: " + reason);
    }
    open_input(run.system_file, run.system_lock, &run.system_copy);
    if (!run.system_file.is_open()) {
        return stop(run, std::string("cannot read ") + SYSTEM_FILE_NAME + ": " +
                             run.system_file.failure);
    }
    read_system_parameters(run.system_file, channels.input, console, run.parameters);
    if (!line_count_is_valid(run.parameters.line_count)) {
        return stop(run, std::string(SYSTEM_FILE_NAME) +
                             ": the number of lines to design must be a whole number of at "
                             "least 1");
    }
    pause(channels);

    derive_parameters(run.parameters, console);
    std::string duct_failure;
    if (!read_duct_table(run.duct_table, channels.input, &duct_failure)) {
        if (duct_failure.empty()) duct_failure = "the file is missing or holds fewer than 900 values";
        return stop(run, std::string("cannot read ") + DUCT_FILE_NAME + ": " + duct_failure);
    }

    clear_screen(console);
    const std::uint64_t line_count = records_to_read(run.parameters.line_count);
    if (read_line_records(run.system_file, channels.input, console, line_count, run.lines) ==
        RecordsOutcome::incomplete) {
        return stop(run, std::string(SYSTEM_FILE_NAME) + " holds fewer line records than " +
                             "the number of lines to design");
    }

    run.report_file_name = report_name(run.lines);
    run.copy_file_name = copy_name(run.lines);
    open_report(channels.report, run.report_file_name);
    if (!channels.report.is_open()) {
        return stop(run, "cannot create the report " + run.report_file_name + ": " +
                             channels.report.failure);
    }
    write_report_header(channels.report, run.parameters, run.lines);
    pause(channels);

    write_menu(console);
    run.design_mode = ask_single(channels, MENU_PROMPT, true);

    for (std::size_t k = 1; k <= run.lines.size(); ++k) {
        write_line_heading(channels, run.lines.record(k));
        design_line(run, k);
        add_pipe_volume(run.catchment, run.lines.result(k).pipe_volume_m3);
    }

    const bool copied = write_final_summary(channels, run.lines, run.catchment.phi_tot,
                                            run.report_file_name, run.system_copy,
                                            run.copy_file_name);
    pause(channels);
    flush_channel(console);
    return copied ? 0 : 1;
}

}  // namespace

int run_program(RunState& run) {
    try {
        return run_steps(run);
    } catch (const InputEnded&) {
        std::string message = "the input ended before the design was complete";
        if (run.channels.report.is_open()) {
            message += "; the report " + run.report_file_name + " keeps the work done so far";
        }
        return stop(run, message);
    } catch (const WriteFailed& failure) {
        if (failure.name == run.report_file_name) {
            return stop(run, "cannot write the report " + failure.name + ": " + failure.reason +
                                 "; the report is incomplete");
        }
        return stop(run, "cannot write to " + failure.name + ": " + failure.reason);
    } catch (const std::bad_alloc&) {
        // The memory held so far goes first, so the stop itself has room.
        run.lines.records.clear();
        run.lines.results.clear();
        return stop(run, "out of memory: the system is too large to design with the memory "
                         "available");
    }
}

}  // namespace stormsewer
