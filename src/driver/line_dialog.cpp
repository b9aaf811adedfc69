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
    write_items(console, [&](auto& line) {
        line.literal("For the line from ", Separator::stay);
        line.text(record.label, Separator::stay);
        line.literal(" y/D=", Separator::stay);
        line.single(design.fill_ratio, Separator::stay);
        line.literal(" D[m]=", Separator::stay);
        line.single(design.d, Separator::stay);
        line.literal(" Q[l/s]=", Separator::stay);
        line.single(q, Separator::end);
    });
}

Question fixed_value_question(DesignMode mode) {
    switch (mode) {
        case DesignMode::speed: return Question::fixed_speed;
        case DesignMode::shear_stress: return Question::fixed_shear_stress;
        case DesignMode::slope: return Question::fixed_slope;
    }
    return Question::fixed_speed;
}

// The questions of one line, put to the answer source with the view of the
// line as it stands when each is asked.
class LineQuestions {
public:
    LineQuestions(AnswerSource& answers, const LineContext& line, const StorageIteration& iteration,
                  const LineDesign& design)
        : answers_(answers), line_(line), iteration_(iteration), design_(design) {}

    float ask(Question question) {
        const std::optional<float> value = answers_.answer(asked(question));
        if (!value) throw InputEnded{};
        return *value;
    }

    // Whatever is answered is discarded; an ended input is an empty answer.
    void pause() { answers_.answer(asked(Question::pause)); }

    float ask_fixed_value(Question question) {
        while (true) {
            const float value = ask(question);
            if (is_valid_fixed_value(value)) return value;
            answers_.refuse({FIXED_VALUE_REFUSED, "the fixed value of line " + line_.record.label +
                                                      " must be a positive number"});
        }
    }

private:
    AskedQuestion asked(Question question) const {
        return {question, {&line_.record, &line_.table, iteration_.section_m2, design_.fill_ratio}};
    }

    AnswerSource& answers_;
    const LineContext& line_;
    const StorageIteration& iteration_;
    const LineDesign& design_;
};

}  // namespace

bool is_valid_fixed_value(float value) { return std::isfinite(value) && value > 0; }

void design_line(RunState& run, std::size_t k, AnswerSource& answers) {
    Channels& channels = run.channels;
    const LineRecord& record = run.lines.record(k);
    StorageIteration& iteration = run.iteration;
    LineDesign& design = run.design;
    const DesignMode mode = run.design_mode;

    const float total_surface_ha = accumulate_catchment(run.lines, k, run.catchment);
    run.catchment.kc = rainfall_coefficient(run.parameters, run.catchment.phi_tot);
    const LineContext line{
        k, record, run.duct_table, run.parameters, total_surface_ha, run.catchment.kc};
    LineQuestions questions(answers, line, iteration, design);

    auto shear_slope_step = [&] {
        return mode == DesignMode::shear_stress
                   ? shear_section_step(channels, iteration, line, design)
                   : slope_section_step(channels, iteration, line, design);
    };

    LineState state = LineState::Catchment;
    while (true) {
        switch (state) {
            case LineState::Catchment:
                write_catchment_block(channels, record, total_surface_ha, run.catchment);
                questions.pause();
                state = LineState::FixedValue;
                break;

            case LineState::FixedValue: {
                const float fixed = questions.ask_fixed_value(fixed_value_question(mode));
                if (mode == DesignMode::speed) {
                    design.v = fixed;
                    write_speed_headings(channels, design.v);
                } else {
                    if (mode == DesignMode::shear_stress) design.tau = fixed;
                    if (mode == DesignMode::slope) design.i = fixed;
                    design.d = questions.ask(Question::first_diameter);
                    design.fill_ratio = INITIAL_FILL_RATIO;
                    if (mode == DesignMode::shear_stress)
                        write_shear_headings(channels, design.tau);
                    if (mode == DesignMode::slope) write_slope_headings(channels, design.i);
                }
                state = LineState::Iterating;
                break;
            }

            case LineState::Iterating:
                start_storage_iteration(iteration, run.parameters, record, k, run.catchment,
                                        total_surface_ha);
                if (mode == DesignMode::speed) {
                    // At most 20 iterations, ended with no message either way.
                    do {
                        begin_iteration(iteration, run.parameters, line.kc, total_surface_ha);
                        speed_section_step(channels, iteration, line, design);
                        questions.pause();
                    } while (!has_converged(iteration, run.parameters.tolerance) &&
                             iteration.counter != ITERATION_LIMIT);
                    state = LineState::SpeedDiameter;
                } else {
                    begin_iteration(iteration, run.parameters, line.kc, total_surface_ha);
                    state = LineState::ShearSlopeStep;
                }
                break;

            case LineState::ShearSlopeStep:
                if (shear_slope_step() == SectionOutcome::fill_too_high) {
                    state = LineState::FillTooHigh;
                } else {
                    questions.pause();
                    state = LineState::LimitTest;
                }
                break;

            case LineState::FillTooHigh:
                state = questions.ask(Question::fill_too_high) == 1 ? LineState::ChangeDiameter
                                                                    : LineState::ChosenFill;
                break;

            case LineState::ChosenFill:
                design.fill_ratio = questions.ask(Question::chosen_fill);
                section_from_typed_fill(iteration, line, design);
                questions.pause();
                state = LineState::LimitTest;
                break;

            case LineState::LimitTest:
                // The limit comes first; the counter then steps by two per
                // iteration (1, 3, 5, ..., 21), so the eleventh iteration meets it.
                if (iteration.counter >= ITERATION_LIMIT) {
                    state = LineState::NotConverging;
                } else if (has_converged(iteration, run.parameters.tolerance)) {
                    state = LineState::LineConfirm;
                } else {
                    iteration.counter += 1;
                    begin_iteration(iteration, run.parameters, line.kc, total_surface_ha);
                    state = LineState::ShearSlopeStep;
                }
                break;

            case LineState::NotConverging:
                design.fill_ratio = questions.ask(Question::not_converging);
                section_from_typed_fill(iteration, line, design);
                state = LineState::LineConfirm;
                break;

            case LineState::SpeedDiameter:
                design.d = questions.ask(Question::speed_diameter);
                state = LineState::SpeedLookup;
                break;

            case LineState::SpeedLookup:
                state = speed_diameter_lookup(channels, iteration, line, design) ==
                                SpeedLookupOutcome::fill_too_high
                            ? LineState::DiameterAgain
                            : LineState::LineConfirm;
                break;

            case LineState::DiameterAgain:
                design.d = questions.ask(Question::diameter_again);
                state = LineState::SpeedLookup;
                break;

            case LineState::LineConfirm:
                write_line_confirmation(channels.console, record, design, iteration.q);
                state = questions.ask(Question::confirmation) == 1 ? LineState::LineDone
                                                                   : LineState::ChangeDiameter;
                break;

            case LineState::ChangeDiameter:
                if (mode == DesignMode::speed) {
                    state = LineState::SpeedDiameter;
                    break;
                }
                design.d = questions.ask(Question::change_of_diameter);
                if (mode == DesignMode::shear_stress) design.fill_ratio = INITIAL_FILL_RATIO;
                if (mode == DesignMode::slope) iteration.counter = 0;
                state = LineState::ShearSlopeStep;
                break;

            case LineState::LineDone: {
                questions.pause();
                LineResult& result = run.lines.result(k);
                result.total_surface_ha = total_surface_ha;
                complete_line_result(mode, line, iteration.q, design, result);
                write_line_block(channels.report, record, result);
                add_pipe_volume(run.catchment, iteration.working_vop);
                return;
            }
        }
    }
}

}  // namespace stormsewer
