#include "driver/run_sequence.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "design/pipe_levels.h"
#include "driver/automatic_answers.h"
#include "driver/check_command.h"
#include "driver/levels_file.h"
#include "driver/line_dialog.h"
#include "driver/resumed_answers.h"
#include "hydrology/sewer_network.h"
#include "input/line_records.h"
#include "report/banner.h"
#include "report/final_summary.h"
#include "report/report_file.h"
#include "report/result_files.h"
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

constexpr std::string_view MENU_ANSWER_REFUSED = "   The answer must be 1, 2 or 3";

// Whether the run resumes from the very file its answers go to (the user
// resumed from the answers file of the same design).
bool resumes_from_its_answers_file(const RunState& run) {
    const std::string& answers_file = run.answers_record.file_name;
    std::error_code error;
    return run.options.resume_file && !answers_file.empty() &&
           std::filesystem::equivalent(*run.options.resume_file, answers_file, error);
}

// Stops the run: what was written stays written, nothing more is made (the
// copy's temporary goes). A channel that fails meanwhile adds to the message.
// The lines `told_before` go to standard error just before it, each as a
// message of its own.
int stop(RunState& run, std::string message, const std::vector<std::string>& told_before = {}) {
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
    for (const std::string& line : told_before) console::write_stderr_line("stormsewer: " + line);
    console::write_stderr_line("stormsewer: " + message);
    return 1;
}

void write_menu(TextChannel& console) {
    clear_screen(console);
    for (const char* line : MENU_LINES) write_text(console, line, Separator::end);
}

void write_line_heading(Channels& channels, const LineRecord& record) {
    clear_screen(channels.console);
    {
        ItemWriter console(channels.console);
        console.literal("_______________", Separator::end);
        console.literal("  Line from ", Separator::stay);
        console.text(record.label, Separator::end);
    }
    ItemWriter report(channels.report);
    report.literal(" ", Separator::end);
    report.literal("_______________", Separator::end);
    report.literal("  Line from ", Separator::stay);
    report.text(record.label, Separator::end);
}

void pause(AnswerSource& answers) { answers.answer(Question::pause); }

int run_steps(RunState& run, AnswerSource& answers) {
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
        return stop(run, std::string("another run is designing this system: ") + SYSTEM_FILE_NAME +
                             " of this folder is in use");
    }
    // The slips of the system file, on standard error only, shown under the
    // banner (the banner first, so a cleared screen does not hide them).
    flush_channel(console);
    if (!tell_system_file_warnings(*run.system_lock, SYSTEM_FILE_NAME, reason)) {
        return stop(run, std::string("cannot read ") + SYSTEM_FILE_NAME + ": " + reason);
    }
    if (!run.system_copy.begin(SYSTEM_FILE_NAME, reason)) {
        return stop(run, std::string("cannot copy ") + SYSTEM_FILE_NAME +
                             " in the current folder: " + reason);
    }
    open_input(run.system_file, run.system_lock, &run.system_copy);
    if (!run.system_file.is_open()) {
        return stop(
            run, std::string("cannot read ") + SYSTEM_FILE_NAME + ": " + run.system_file.failure);
    }
    read_system_parameters(run.system_file, channels.input, console, run.parameters);
    if (!line_count_is_valid(run.parameters.line_count)) {
        return stop(run, std::string(SYSTEM_FILE_NAME) +
                             ": the number of lines to design must be a whole number of at "
                             "least 1");
    }
    pause(answers);

    derive_parameters(run.parameters, console);
    std::string duct_failure;
    if (!read_duct_table(run.duct_table, channels.input, &duct_failure)) {
        if (duct_failure.empty())
            duct_failure = "the file is missing or holds fewer than 900 values";
        return stop(run, std::string("cannot read ") + DUCT_FILE_NAME + ": " + duct_failure);
    }

    clear_screen(console);
    const std::uint64_t line_count = records_to_read(run.parameters.line_count);
    if (read_line_records(run.system_file, channels.input, console, line_count, run.lines) ==
        RecordsOutcome::incomplete) {
        return stop(run, std::string(SYSTEM_FILE_NAME) + " holds fewer line records than " +
                             "the number of lines to design");
    }

    if (run.options.levels_file) {
        std::vector<std::string> problems =
            read_levels_file(*run.options.levels_file, run.lines, run.ground);
        if (!problems.empty()) {
            std::string last = std::move(problems.back());
            problems.pop_back();
            return stop(run, std::move(last), problems);
        }
    }

    run.report_file_name = report_name(run.lines);
    run.copy_file_name = copy_name(run.lines);
    // The copy is written as the file is read: one that already failed stops
    // the run before a line is designed, rather than at the end of it.
    if (const std::string failure = run.system_copy.failure(); !failure.empty()) {
        return stop(run, std::string("cannot copy ") + SYSTEM_FILE_NAME + " to " +
                             run.copy_file_name + ": " + failure);
    }
    // Its bytes go to the disk while the lines are designed, not all at its
    // commit at the end.
    run.system_copy.start_writeback();
    open_report(channels.report, run.report_file_name);
    if (!channels.report.is_open()) {
        return stop(run, "cannot create the report " + run.report_file_name + ": " +
                             channels.report.failure);
    }
    write_report_header(channels.report, run.parameters, run.lines);
    if (run.answers_record.active) {
        name_answers_file(run.answers_record, answers_name(run.lines));
        // Made at once, so that an answers file that cannot be written stops
        // the run before the menu; but the file a run resumes from stays as
        // it is while its answers are taken.
        if (!resumes_from_its_answers_file(run)) write_kept_answers(run.answers_record);
    }
    pause(answers);

    write_menu(console);
    run.design_mode = ask_design_mode(answers);

    for (std::size_t k = 1; k <= run.lines.size(); ++k) {
        write_line_heading(channels, run.lines.record(k));
        design_line(run, k, answers);
    }

    const bool copied =
        write_final_summary(channels, run.lines, run.catchment.phi_tot, run.report_file_name,
                            run.system_copy, run.copy_file_name);
    // The network and the pipes on the ground, for the files written from them.
    const SewerNetwork network = sewer_network(run.lines);
    std::vector<PipeLevels> laid;
    if (run.options.levels_file) {
        laid = lay_pipes(run.lines, network, run.ground, run.options.least_cover_m);
    }
    const bool written =
        copied && write_result_files({run.options.csv, run.options.plot}, console, run.parameters,
                                     run.lines, network, run.options.levels_file ? &laid : nullptr);
    pause(answers);
    flush_channel(console);
    write_kept_answers(run.answers_record);
    return written ? 0 : 1;
}

}  // namespace

DesignMode ask_design_mode(AnswerSource& answers) {
    while (true) {
        const std::optional<float> answer = answers.answer(Question::menu);
        if (!answer) throw InputEnded{};
        if (*answer == 1) return DesignMode::speed;
        if (*answer == 2) return DesignMode::shear_stress;
        if (*answer == 3) return DesignMode::slope;
        answers.refuse({MENU_ANSWER_REFUSED, "the answer to the menu must be 1, 2 or 3"});
    }
}

int run_program(RunState& run) {
    KeyboardAnswers keyboard(run.channels);
    std::unique_ptr<AutomaticAnswers> automatic;
    std::unique_ptr<ResumedAnswers> resumed;
    AnswerSource* source = &keyboard;
    if (run.options.automatic) {
        automatic = std::make_unique<AutomaticAnswers>(*run.options.automatic, &run.ground);
        source = automatic.get();
    } else if (run.options.resume_file) {
        resumed = std::make_unique<ResumedAnswers>(*run.options.resume_file,
                                                   run.options.resume_answers, keyboard);
        source = resumed.get();
    }
    run.answers_record.active = run.options.record;
    RecordedAnswers recorded(*source, run.answers_record);
    AnswerSource& answers = run.options.record ? recorded : *source;
    run.channels.keyboard.before_wait = [&run] { write_kept_answers(run.answers_record); };

    // A stopped run keeps the answers taken so far; but when it resumes from
    // its own answers file and answers of it are left, that file stays as it
    // is, so that the user can mend it and resume again.
    auto stopped = [&](std::string message, bool answers_writable = true) {
        const bool resuming_from_it =
            resumed && !resumed->used_up() && resumes_from_its_answers_file(run);
        if (answers_writable && !resuming_from_it) {
            try {
                write_kept_answers(run.answers_record);
            } catch (const WriteFailed& failure) {
                message +=
                    "; cannot write the answers file " + failure.name + ": " + failure.reason;
            }
        }
        return stop(run, message);
    };

    try {
        return run_steps(run, answers);
    } catch (const RunStopped& stopped_run) {
        return stopped(stopped_run.message);
    } catch (const InputEnded&) {
        std::string message = "the input ended before the design was complete";
        if (run.channels.report.is_open()) {
            message += "; the report " + run.report_file_name + " keeps the work done so far";
        }
        return stopped(message);
    } catch (const WriteFailed& failure) {
        const bool answers_failed = failure.name == run.answers_record.file_name;
        if (failure.name == run.report_file_name) {
            return stopped("cannot write the report " + failure.name + ": " + failure.reason +
                           "; the report is incomplete");
        }
        return stopped("cannot write to " + failure.name + ": " + failure.reason, !answers_failed);
    } catch (const std::bad_alloc&) {
        // The memory held so far goes first, so the stop itself has room.
        run.lines.records.clear();
        run.lines.results.clear();
        return stopped(
            "out of memory: the system is too large to design with the memory "
            "available");
    }
}

}  // namespace stormsewer
