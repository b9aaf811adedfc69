/*
 * Takes one line through its design as a state machine: design_line builds the line's context,
 * calls next_state until LineDone, and then finish_line stores the result. The state functions
 * share one OneLine of references, so a diameter or fill ratio typed in one state is what the next
 * calculation reads. The speed mode iterates first and asks for the diameter afterwards; the other
 * two modes need a diameter before they iterate, and step again when it changes. Answers come
 * through LineQuestions, whose InputEnded leaves the loop before anything is stored in the line's
 * result.
 */
#include "driver/line_dialog.h"

#include <cmath>
#include <string>

#include "design/line_result.h"
#include "design/shear_design.h"
#include "design/slope_design.h"
#include "design/speed_design.h"
#include "text/text_channel.h"

namespace stormsewer {

namespace {

constexpr std::string_view FIXED_VALUE_REFUSED = "The value must be a positive number";

// The line shown for confirmation, on the console only.
void write_line_confirmation(TextChannel& console, const LineRecord& record,
                             const LineDesign& design, float q) {
    ItemWriter line(console);
    line.literal("For the line from ", Separator::stay);
    line.text(record.label, Separator::stay);
    line.literal(" y/D=", Separator::stay);
    line.single(design.fill_ratio, Separator::stay);
    line.literal(" D[m]=", Separator::stay);
    line.single(design.d, Separator::stay);
    line.literal(" Q[l/s]=", Separator::stay);
    line.single(q, Separator::end);
}

Question fixed_value_question(DesignMode mode) {
    switch (mode) {
        case DesignMode::speed: return Question::fixed_speed;
        case DesignMode::shear_stress: return Question::fixed_shear_stress;
        case DesignMode::slope: return Question::fixed_slope;
    }
    // Reached only for a value outside the three modes; every enumerator has returned above.
    return Question::fixed_speed;
}

// The questions of one line, put to the answer source with the view of the
// line as it stands when each is asked.
class LineQuestions {
public:
    // Keeps references, not copies: the arguments must outlive this object, and a change the
    // states make to the iteration or the design shows in the next question.
    LineQuestions(AnswerSource& answers, const LineContext& line, const StorageIteration& iteration,
                  const LineDesign& design)
        : answers_(answers), line_(line), iteration_(iteration), design_(design) {}

    // Turns a missing answer into InputEnded, so the states can work with a plain float and need
    // no path of their own for ended input.
    float ask(Question question) {
        const std::optional<float> value = answers_.answer(asked(question));
        if (!value) throw InputEnded{};
        return *value;
    }

    // Whatever is answered is discarded; an ended input is an empty answer.
    void pause() { answers_.answer(asked(Question::pause)); }

    // Leaves only with a valid value or by an exception, from ask when the input ends or from a
    // refuse that throws. Answers of 0, -1 and 1 give two refusals and then return 1.
    float ask_fixed_value(Question question) {
        while (true) {
            const float value = ask(question);
            if (is_valid_fixed_value(value)) return value;
            // Two texts for two readers: the short one is the console line shown before the
            // question is put again, the long one names the line, for a source that stops the run
            // instead.
            answers_.refuse({FIXED_VALUE_REFUSED, "the fixed value of line " + line_.record.label +
                                                      " must be a positive number"});
        }
    }

private:
    // Built anew for each question, so the section and the fill ratio are those of this moment.
    // The record and the table go by address and must still exist while the source looks at them.
    AskedQuestion asked(Question question) const {
        return {question, {&line_.record, &line_.table, iteration_.section_m2, design_.fill_ratio}};
    }

    AnswerSource& answers_;
    const LineContext& line_;
    const StorageIteration& iteration_;
    const LineDesign& design_;
};

// One line in the dialog: what its states read, and what they compute.
struct OneLine {
    OutputChannels& channels;
    DesignMode mode;
    Catchment& catchment;  // the sums over the lines so far
    const LineCatchment& figures;
    const LineContext& line;
    StorageIteration& iteration;
    LineDesign& design;
    LineQuestions& questions;
};

// Shorthand for the states; inside it, the four-argument overload does the work on the shared
// iteration.
void begin_iteration(OneLine& one) {
    begin_iteration(one.iteration, one.line.parameters, one.line.kc, one.line.total_surface_ha);
}

bool has_converged(const OneLine& one) {
    return has_converged(one.iteration, one.line.parameters.tolerance);
}

// The catchment block, then the pause.
LineState show_catchment(OneLine& one) {
    write_catchment_block(one.channels, one.line.record, one.figures);
    one.questions.pause();
    return LineState::FixedValue;
}

// Stores the answer in the one design field the mode holds fixed. The speed mode returns from
// inside the switch, since its diameter is asked only after the iteration; the other two go on to
// ask for a first diameter.
LineState ask_fixed_value(OneLine& one) {
    LineDesign& design = one.design;
    const float fixed = one.questions.ask_fixed_value(fixed_value_question(one.mode));
    switch (one.mode) {
        case DesignMode::speed:
            design.v = fixed;
            write_speed_headings(one.channels, design.v);
            return LineState::Iterating;
        case DesignMode::shear_stress: design.tau = fixed; break;
        case DesignMode::slope: design.i = fixed; break;
    }
    design.d = one.questions.ask(Question::first_diameter);
    // A first diameter has no computed fill yet, so the section steps start from this ratio.
    design.fill_ratio = INITIAL_FILL_RATIO;
    if (one.mode == DesignMode::shear_stress) write_shear_headings(one.channels, design.tau);
    if (one.mode == DesignMode::slope) write_slope_headings(one.channels, design.i);
    return LineState::Iterating;
}

// The iteration is reset before its first pass is opened, and both happen before a section step
// reads it. Later passes are opened by the step states themselves, so this state runs once per
// line.
LineState start_iterating(OneLine& one) {
    start_storage_iteration(one.iteration, one.line.parameters, one.line.record, one.line.k,
                            one.catchment, one.line.total_surface_ha);
    begin_iteration(one);
    return one.mode == DesignMode::speed ? LineState::SpeedStep : LineState::ShearSlopeStep;
}

// At most 20 iterations, ended with no message either way.
LineState speed_step(OneLine& one) {
    speed_section_step(one.channels, one.iteration, one.line, one.design);
    one.questions.pause();
    // Tested after the step and the pause, so at least one pass is made. Equality is enough for
    // the limit because begin_iteration alone moves the counter in this loop.
    if (has_converged(one) || one.iteration.counter == ITERATION_LIMIT) {
        return LineState::SpeedDiameter;
    }
    begin_iteration(one);
    return LineState::SpeedStep;
}

LineState shear_slope_step(OneLine& one) {
    const SectionOutcome outcome =
        one.mode == DesignMode::shear_stress
            ? shear_section_step(one.channels, one.iteration, one.line, one.design)
            : slope_section_step(one.channels, one.iteration, one.line, one.design);
    // A fill that is too high skips the pause and goes straight to the question about it.
    if (outcome == SectionOutcome::fill_too_high) return LineState::FillTooHigh;
    one.questions.pause();
    return LineState::LimitTest;
}

// An answer of 1 picks another diameter; anything else, such as 0, leads to a typed fill ratio.
LineState fill_too_high(OneLine& one) {
    return one.questions.ask(Question::fill_too_high) == 1 ? LineState::ChangeDiameter
                                                           : LineState::ChosenFill;
}

// The typed ratio stands in for the section step that failed: the section is computed from it, and
// the pass then meets the same limit and convergence test as any other.
LineState chosen_fill(OneLine& one) {
    one.design.fill_ratio = one.questions.ask(Question::chosen_fill);
    section_from_typed_fill(one.iteration, one.line, one.design);
    one.questions.pause();
    return LineState::LimitTest;
}

// The limit comes first; the counter then steps by two per iteration (1, 3,
// 5, ..., 21), so the eleventh iteration meets it.
LineState limit_test(OneLine& one) {
    // At least, not equal: counting from 1 by twos the counter goes from 19 to 21 and would jump
    // over a limit of 20. A last pass that has converged is still sent to NotConverging.
    if (one.iteration.counter >= ITERATION_LIMIT) return LineState::NotConverging;
    if (has_converged(one)) return LineState::LineConfirm;
    one.iteration.counter += 1;
    begin_iteration(one);
    return LineState::ShearSlopeStep;
}

// The typed ratio settles the section without another convergence test, so the dialog goes
// directly to the confirmation.
LineState not_converging(OneLine& one) {
    one.design.fill_ratio = one.questions.ask(Question::not_converging);
    section_from_typed_fill(one.iteration, one.line, one.design);
    return LineState::LineConfirm;
}

LineState speed_diameter(OneLine& one) {
    one.design.d = one.questions.ask(Question::speed_diameter);
    return LineState::SpeedLookup;
}

// Loops with DiameterAgain until a diameter is large enough: 0.01 that overfills is asked for
// again, then 1 goes on to the confirmation. The iteration is not repeated, only the lookup.
LineState speed_lookup(OneLine& one) {
    return speed_diameter_lookup(one.channels, one.iteration, one.line, one.design) ==
                   SpeedLookupOutcome::fill_too_high
               ? LineState::DiameterAgain
               : LineState::LineConfirm;
}

LineState diameter_again(OneLine& one) {
    one.design.d = one.questions.ask(Question::diameter_again);
    return LineState::SpeedLookup;
}

LineState line_confirm(OneLine& one) {
    write_line_confirmation(one.channels.console, one.line.record, one.design, one.iteration.q);
    return one.questions.ask(Question::confirmation) == 1 ? LineState::LineDone
                                                          : LineState::ChangeDiameter;
}

// The speed mode asks in SpeedDiameter and repeats only the lookup. The other modes go back to the
// section step without restarting the storage iteration: shear stress starts again from the
// initial fill ratio and keeps its counter, slope keeps its ratio and counts from 0.
LineState change_diameter(OneLine& one) {
    if (one.mode == DesignMode::speed) return LineState::SpeedDiameter;
    one.design.d = one.questions.ask(Question::change_of_diameter);
    if (one.mode == DesignMode::shear_stress) one.design.fill_ratio = INITIAL_FILL_RATIO;
    if (one.mode == DesignMode::slope) one.iteration.counter = 0;
    return LineState::ShearSlopeStep;
}

// The state after `state`; LineDone has none.
LineState next_state(LineState state, OneLine& one) {
    switch (state) {
        case LineState::Catchment: return show_catchment(one);
        case LineState::FixedValue: return ask_fixed_value(one);
        case LineState::Iterating: return start_iterating(one);
        case LineState::SpeedStep: return speed_step(one);
        case LineState::ShearSlopeStep: return shear_slope_step(one);
        case LineState::FillTooHigh: return fill_too_high(one);
        case LineState::ChosenFill: return chosen_fill(one);
        case LineState::LimitTest: return limit_test(one);
        case LineState::NotConverging: return not_converging(one);
        case LineState::SpeedDiameter: return speed_diameter(one);
        case LineState::SpeedLookup: return speed_lookup(one);
        case LineState::DiameterAgain: return diameter_again(one);
        case LineState::LineConfirm: return line_confirm(one);
        case LineState::ChangeDiameter: return change_diameter(one);
        case LineState::LineDone: break;
    }
    return LineState::LineDone;
}

// The end of an accepted line: the pause, then its result, its block in the
// report and its pipe volume in the sums the next lines read.
void finish_line(OneLine& one, LineResult& result) {
    one.questions.pause();
    result.total_surface_ha = one.line.total_surface_ha;
    complete_line_result(one.mode, one.line, one.iteration.q, one.design, result);
    write_line_block(one.channels.report, one.line.record, result);
    add_pipe_volume(one.catchment, one.iteration.working_vop);
}

}  // namespace

// The finite test is needed for infinity, which is greater than 0; zero, negative values and NaN
// are refused as well.
bool is_valid_fixed_value(float value) { return std::isfinite(value) && value > 0; }

LineWork design_line(RunState& run, const LineRecord& record, std::size_t k,
                     AnswerSource& answers) {
    // The context, the questions and OneLine below all refer into this object, so it is declared
    // first and returned only when they are done.
    LineWork work;
    LineCatchment& figures = work.catchment;
    // Runs before any question and updates the running sums, so the surface stays counted even if
    // InputEnded ends the line early. The coefficient on the next line needs the phi_tot found
    // here.
    figures = accumulate_catchment(record, k, run.catchment);
    figures.kc = rainfall_coefficient(run.parameters, figures.phi_tot);
    const LineContext line{.k = k,
                           .record = record,
                           .table = run.duct_table,
                           .parameters = run.parameters,
                           .total_surface_ha = figures.total_surface_ha,
                           .kc = figures.kc};
    LineQuestions questions(answers, line, work.iteration, work.design);
    OneLine one{.channels = run.channels,
                .mode = run.design_mode,
                .catchment = run.catchment,
                .figures = figures,
                .line = line,
                .iteration = work.iteration,
                .design = work.design,
                .questions = questions};

    LineState state = LineState::Catchment;
    while (state != LineState::LineDone) state = next_state(state, one);
    finish_line(one, run.lines.result(k));
    return work;
}

}  // namespace stormsewer
