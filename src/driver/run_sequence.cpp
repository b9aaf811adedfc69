#include "driver/run_sequence.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/design_limits.h"
#include "design/pipe_levels.h"
#include "driver/automatic_answers.h"
#include "driver/check_command.h"
#include "driver/levels_file.h"
#include "driver/line_dialog.h"
#include "driver/out_of_memory.h"
#include "driver/resumed_answers.h"
#include "hydrology/sewer_network.h"
#include "input/line_records.h"
#include "report/banner.h"
#include "report/final_summary.h"
#include "report/reassembly_copy.h"
#include "report/report_file.h"
#include "report/result_files.h"
#include "text/console.h"
#include "text/temporary_files.h"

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
    run.lines.records.clear();  // the file of the records goes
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

// Why the run stops before the design: the message, and lines told on
// standard error before it.
struct Stop {
    explicit Stop(std::string why, std::vector<std::string> told = {})
        : message(std::move(why)), told_before(std::move(told)) {}
    std::string message;
    std::vector<std::string> told_before;
};
using Outcome = std::optional<Stop>;  // nothing: the run goes on

// input_system.dat opened and locked, its slips told, its copy begun.
Outcome open_system_file(RunState& run) {
    std::string reason;
    run.system_lock = console::open_regular_file(SYSTEM_FILE_PATH, reason);
    if (!run.system_lock) {
        return Stop{std::string("cannot open ") + SYSTEM_FILE_NAME +
                    " in the current folder: " + reason};
    }
    if (console::lock_exclusively(*run.system_lock) == console::LockOutcome::held_elsewhere) {
        return Stop{std::string("another run is designing this system: ") + SYSTEM_FILE_NAME +
                    " of this folder is in use"};
    }
    // The lock proves no other run writes in the folder: what a killed run
    // left behind goes.
    remove_left_temporaries(".");
    // The slips of the system file, on standard error only, shown under the
    // banner (the banner first, so a cleared screen does not hide them).
    flush_channel(run.channels.console);
    if (!tell_system_file_warnings(*run.system_lock, SYSTEM_FILE_NAME, reason)) {
        return Stop{std::string("cannot read ") + SYSTEM_FILE_NAME + ": " + reason};
    }
    if (!run.system_copy.begin(SYSTEM_FILE_NAME, reason)) {
        return Stop{std::string("cannot copy ") + SYSTEM_FILE_NAME +
                    " in the current folder: " + reason};
    }
    open_input(run.system_file, run.system_lock, &run.system_copy);
    if (!run.system_file.is_open()) {
        return Stop{std::string("cannot read ") + SYSTEM_FILE_NAME + ": " +
                    run.system_file.failure};
    }
    return {};
}

// The banner, then the system file's parameters on the console.
Outcome show_system(RunState& run) {
    TextChannel& console = run.channels.console;
    clear_screen(console);
    write_banner(console, 3);
    if (Outcome stopped = open_system_file(run)) return stopped;
    read_system_parameters(run.system_file, run.channels.input, console, run.parameters);
    if (!line_count_is_valid(run.parameters.line_count)) {
        return Stop{std::string(SYSTEM_FILE_NAME) +
                    ": the number of lines to design must be a whole number of at least 1"};
    }
    return {};
}

// The derived values, the duct table, the lines of the system and, with
// --levels, the ground along them.
Outcome load_table_and_lines(RunState& run) {
    TextChannel& console = run.channels.console;
    derive_parameters(run.parameters, console);
    std::string duct_failure;
    if (!read_duct_table(run.duct_table, run.channels.input, &duct_failure)) {
        if (duct_failure.empty())
            duct_failure = "the file is missing or holds fewer than 900 values";
        return Stop{std::string("cannot read ") + DUCT_FILE_NAME + ": " + duct_failure};
    }

    clear_screen(console);
    // The records of a large system wait in a file of the folder while the
    // lines are designed: it holds only the results in memory.
    run.lines.records.spill_beside(SYSTEM_FILE_NAME);
    const std::uint64_t line_count = records_to_read(run.parameters.line_count);
    if (read_line_records(run.system_file, run.channels.input, console, line_count, run.lines) ==
        RecordsOutcome::incomplete) {
        return Stop{std::string(SYSTEM_FILE_NAME) + " holds fewer line records than " +
                    "the number of lines to design"};
    }
    if (std::string reason; !run.lines.records.finish_adding(reason)) {
        return Stop{std::string("cannot keep the lines of ") + SYSTEM_FILE_NAME +
                    " in the current folder: " + reason};
    }

    if (run.options.levels_file) {
        std::vector<std::string> problems =
            read_levels_file(*run.options.levels_file, run.lines, run.ground);
        if (!problems.empty()) {
            std::string last = std::move(problems.back());
            problems.pop_back();
            return Stop{std::move(last), std::move(problems)};
        }
    }
    return {};
}

// The report created with its head, and the answers file begun.
Outcome begin_report(RunState& run) {
    run.report_file_name = report_name(run.lines);
    run.copy_file_name = copy_name(run.lines);
    // The copy is written as the file is read: one that already failed stops
    // the run before a line is designed, rather than at the end of it.
    if (const std::string failure = run.system_copy.failure(); !failure.empty()) {
        return Stop{std::string("cannot copy ") + SYSTEM_FILE_NAME + " to " + run.copy_file_name +
                    ": " + failure};
    }
    // Its bytes go to the disk while the lines are designed, not all at its
    // commit at the end.
    run.system_copy.start_writeback();
    // A copy whose name is too long for the folder stops the run here, where
    // a report that cannot be created stops it, before anything is made.
    if (std::string too_long; console::name_fits(run.report_file_name, too_long) &&
                              !console::name_fits(run.copy_file_name, too_long)) {
        return Stop{std::string("cannot copy ") + SYSTEM_FILE_NAME + " to " + run.copy_file_name +
                    ": " + too_long};
    }
    TextChannel& report = run.channels.report;
    open_report(report, run.report_file_name);
    if (!report.is_open()) {
        return Stop{"cannot create the report " + run.report_file_name + ": " + report.failure};
    }
    write_report_header(report, run.parameters, run.lines);
    if (run.answers_record.active) {
        name_answers_file(run.answers_record, answers_name(run.lines));
        // Made at once, so that an answers file that cannot be written stops
        // the run before the menu; but the file a run resumes from stays as
        // it is while its answers are taken.
        if (!resumes_from_its_answers_file(run)) write_kept_answers(run.answers_record);
    }
    return {};
}

void choose_design_mode(RunState& run, AnswerSource& answers) {
    write_menu(run.channels.console);
    run.design_mode = ask_design_mode(answers);
}

void design_lines(RunState& run, AnswerSource& answers) {
    for (std::size_t k = 1; k <= run.lines.size(); ++k) {
        const LineRecord record = run.lines.record(k);
        write_line_heading(run.channels, record);
        run.system_phi_tot = design_line(run, record, k, answers).catchment.phi_tot;
    }
}

// The summary: the report ends and is closed before the console says where
// the results are saved.
void write_summary(RunState& run) {
    const SummaryFigures figures = summary_figures(run.lines, run.system_phi_tot);
    write_final_summary(run.channels, run.lines, figures);
    close_channel(run.channels.report);
    write_results_saved(run.channels.console, run.report_file_name, figures);
}

// The console is whole before the copy is made: a run whose console fails
// stops without a copy.
bool commit_system_copy(RunState& run) {
    flush_channel(run.channels.console);
    return commit_copy(run.system_copy, run.copy_file_name);
}

// The network of the designed lines and, with --levels, the pipes laid on
// the ground: what the files written from the design and its limits read.
struct LaidSystem {
    SewerNetwork network;
    bool on_the_ground = false;  // with --levels
    std::vector<PipeLevels> laid;
    const std::vector<PipeLevels>* pipes() const { return on_the_ground ? &laid : nullptr; }
};

LaidSystem lay_system(const RunState& run) {
    LaidSystem system;
    system.network = sewer_network(run.lines);
    if (run.options.levels_file) {
        system.laid = lay_pipes(run.lines, system.network, run.ground, run.options.least_cover_m);
        system.on_the_ground = true;
    }
    return system;
}

bool write_design_files(RunState& run, const LaidSystem& system) {
    return write_result_files({run.options.csv, run.options.plot, run.options.swmm,
                               run.options.storm, run.options.least_cover_m},
                              run.channels.console, run.parameters, run.lines, system.network,
                              system.pipes());
}

// The lines outside the design limits, on standard error. The console goes
// out first: at a terminal they stand under the summary, before the last
// pause, while the summary is on the screen (and before a window that
// closes with the program is gone).
void tell_limit_warnings(RunState& run, const LaidSystem& system) {
    // Told in blocks of lines, a few writes for a large system and never the
    // warnings of every line held at once.
    constexpr std::size_t BLOCK_BYTES = 64 * 1024;
    const LimitWarnings warner(run.options.limits);
    std::vector<LimitWarning> warnings;
    std::string block;
    bool console_flushed = false;
    const auto tell_block = [&] {
        if (block.empty()) return;
        if (!console_flushed) flush_channel(run.channels.console);
        console_flushed = true;
        console::write_stderr_lines(block);
        block.clear();
    };
    for (std::size_t k = 1; k <= run.lines.size(); ++k) {
        warnings.clear();
        warner.add(run.lines, system.network, system.pipes(), k, warnings);
        for (const LimitWarning& warning : warnings) {
            block += "stormsewer: warning: line ";
            block += run.lines.record(k).label;
            block += ": ";
            block += warning.message;
            block += '\n';
        }
        if (block.size() >= BLOCK_BYTES) tell_block();
    }
    tell_block();
}

int run_steps(RunState& run, AnswerSource& answers) {
    const auto stopped = [&run](Stop stop_reason) {
        return stop(run, std::move(stop_reason.message), stop_reason.told_before);
    };
    if (Outcome outcome = show_system(run)) return stopped(std::move(*outcome));
    pause(answers);
    if (Outcome outcome = load_table_and_lines(run)) return stopped(std::move(*outcome));
    if (Outcome outcome = begin_report(run)) return stopped(std::move(*outcome));
    pause(answers);
    choose_design_mode(run, answers);
    design_lines(run, answers);
    write_summary(run);
    const LaidSystem system = lay_system(run);
    const bool written = commit_system_copy(run) && write_design_files(run, system);
    tell_limit_warnings(run, system);
    pause(answers);
    flush_channel(run.channels.console);
    close_answers_file(run.answers_record);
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
                                                   std::move(run.options.resume_answers), keyboard);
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
    } catch (const RecordsUnreadable& failure) {
        return stopped(std::string("cannot read back the lines of ") + SYSTEM_FILE_NAME +
                       " kept in the current folder: " + failure.reason);
    } catch (const std::bad_alloc&) {
        // The memory held so far goes first, so the stop itself has room.
        run.lines.records.clear();  // its file goes too
        run.lines.results.clear();
        return stopped(std::string(OUT_OF_MEMORY_MESSAGE));
    }
}

}  // namespace stormsewer
