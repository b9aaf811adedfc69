#include "driver/line_dialog.h"

#include "design/line_result.h"
#include "design/shear_design.h"
#include "design/slope_design.h"
#include "design/speed_design.h"

namespace stormsewer {

namespace {

// The line shown for confirmation, on the console only.
void write_line_confirmation(TextChannel& console, const LineRecord& record,
                             const LineDesign& design, float q) {
    write_text(console, "For the line from ", Separator::stay);
    write_text(console, record.label, Separator::stay);
    write_text(console, " y/D=", Separator::stay);
    write_single(console, design.fill_ratio, Separator::stay);
    write_text(console, " D[m]=", Separator::stay);
    write_single(console, design.d, Separator::stay);
    write_text(console, " Q[l/s]=", Separator::stay);
    write_single(console, q, Separator::end);
}

}  // namespace

void design_line(RunState& run, std::size_t k) {
    Channels& channels = run.channels;
    const LineRecord& record = run.lines.record(k);
    LineResult& result = run.lines.result(k);
    StorageIteration& iteration = run.iteration;
    LineDesign& design = run.design;
    const DesignBranch branch = branch_of(run.design_mode);

    // A section step of the shear-stress or slope mode.
    auto shear_slope_step = [&] {
        return branch == DesignBranch::shear_stress
                   ? shear_section_step(channels, iteration, run.duct_table, run.parameters,
                                        record, result.total_surface_ha, design, result)
                   : slope_section_step(channels, iteration, run.duct_table, run.parameters,
                                        record, result.total_surface_ha, design, result);
    };
    auto typed_fill_section = [&] {
        section_from_typed_fill(iteration, run.duct_table, record, result.total_surface_ha,
                                design, result);
    };

    LineState state = LineState::Catchment;
    while (true) {
        switch (state) {
            case LineState::Catchment:
                accumulate_catchment(run.lines, k, run.catchment, result);
                run.catchment.kc = rainfall_coefficient(run.parameters, run.catchment.phi_tot);
                write_catchment_block(channels, record, result, run.catchment);
                state = LineState::FixedValue;
                break;

            case LineState::FixedValue:
                if (branch == DesignBranch::speed) speed_line_start(channels, design);
                if (branch == DesignBranch::shear_stress) shear_line_start(channels, design);
                if (branch == DesignBranch::slope) slope_line_start(channels, design);
                state = LineState::Iterating;
                break;

            case LineState::Iterating:
                start_storage_iteration(iteration, run.parameters, record, k, run.catchment,
                                        result.total_surface_ha);
                if (branch == DesignBranch::speed) {
                    // At most 20 iterations, ended with no message either way.
                    do {
                        begin_iteration(iteration, run.parameters, run.catchment.kc,
                                        result.total_surface_ha);
                        speed_section_step(channels, iteration, design, record,
                                           result.total_surface_ha, result);
                    } while (!has_converged(iteration, run.parameters.tolerance) &&
                             iteration.counter != ITERATION_LIMIT);
                    state = LineState::SpeedDiameter;
                } else {
                    begin_iteration(iteration, run.parameters, run.catchment.kc,
                                    result.total_surface_ha);
                    state = LineState::ShearSlopeStep;
                }
                break;

            case LineState::ShearSlopeStep:
                state = shear_slope_step() == SectionOutcome::fill_too_high
                            ? LineState::FillTooHigh
                            : LineState::LimitTest;
                break;

            case LineState::FillTooHigh:
                state = ask_single(channels, FILL_TOO_HIGH_PROMPT, false) == 1
                            ? LineState::ChangeDiameter
                            : LineState::ChosenFill;
                break;

            case LineState::ChosenFill:
                design.fill_ratio = ask_single(channels, CHOSEN_FILL_PROMPT, false);
                typed_fill_section();
                pause(channels);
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
                    begin_iteration(iteration, run.parameters, run.catchment.kc,
                                    result.total_surface_ha);
                    state = LineState::ShearSlopeStep;
                }
                break;

            case LineState::NotConverging:
                design.fill_ratio = ask_single(channels, NOT_CONVERGING_PROMPT, false);
                typed_fill_section();
                state = LineState::LineConfirm;
                break;

            case LineState::SpeedDiameter:
                design.d = ask_single(channels, SPEED_DIAMETER_PROMPT, true);
                state = LineState::SpeedLookup;
                break;

            case LineState::SpeedLookup:
                speed_diameter_lookup(channels, iteration, run.duct_table, run.parameters,
                                      design);
                state = LineState::LineConfirm;
                break;

            case LineState::LineConfirm:
                write_line_confirmation(channels.console, record, design, iteration.q);
                state = ask_single(channels, CONFIRM_PROMPT, true) == 1
                            ? LineState::LineDone
                            : LineState::ChangeDiameter;
                break;

            case LineState::ChangeDiameter:
                // A mode other than 1, 2 or 3 goes back to the diameter prompt
                // of the speed dialog, as mode 1 does.
                if (branch == DesignBranch::speed) {
                    state = LineState::SpeedDiameter;
                    break;
                }
                design.d = ask_single(channels, DIAMETER_PROMPT, true);
                if (branch == DesignBranch::shear_stress) design.fill_ratio = INITIAL_FILL_RATIO;
                if (branch == DesignBranch::slope) iteration.counter = 0;
                state = LineState::ShearSlopeStep;
                break;

            case LineState::LineDone:
                pause(channels);
                if (makes_line_result(run.design_mode)) {
                    complete_line_result(channels.report, branch, run.duct_table,
                                         run.parameters, record, iteration.q, design, result);
                }
                return;
        }
    }
}

}  // namespace stormsewer
