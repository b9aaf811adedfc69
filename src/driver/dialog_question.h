// The questions of the dialog, each with its prompt and the form it is
// asked in. A question is put to an answer source, which answers it.
#pragma once

#include <string_view>

#include "input/duct_table.h"
#include "input/line_storage.h"

namespace stormsewer {

enum class Question {
    pause,               // an empty question whose answer is discarded
    menu,                // the reference variable, 1, 2 or 3
    fixed_speed,         // v of the line
    fixed_shear_stress,  // TAU of the line
    fixed_slope,         // i of the line
    first_diameter,      // D of a line at fixed shear stress or slope
    speed_diameter,      // D at fixed speed
    diameter_again,      // D at fixed speed after a filling above 0.9
    fill_too_high,       // change the diameter (1) or choose y/D (anything else)
    chosen_fill,         // y/D chosen after a filling too high
    not_converging,      // y/D chosen when the iteration does not converge
    confirmation,        // accept the line (1) or change the diameter
    change_of_diameter,  // D at fixed shear stress or slope
};

// The line a question is asked about, as the dialog shows it to an answer
// source: read only, made afresh for each question. Empty (no record) for the
// questions before the lines.
struct LineView {
    const LineRecord* record = nullptr;
    const DuctTable* table = nullptr;
    float section_m2 = 0;  // A' of the latest iteration, m^2
    float fill_ratio = 0;  // y/D of the design so far
};

// A question put to an answer source, with the line it is about. A bare
// question is one asked outside any line (the pauses before the lines, the
// menu).
struct AskedQuestion {
    AskedQuestion(Question asked, LineView about = {}) : question(asked), line(about) {}
    Question question;
    LineView line;
};

// A prompt is shown followed by "? " in the question form, alone in the
// plain form.
enum class PromptForm { question, plain };

struct QuestionText {
    std::string_view prompt;
    PromptForm form;
};

constexpr QuestionText question_text(Question question) {
    switch (question) {
        case Question::pause: return {"", PromptForm::question};
        case Question::menu: return {"   Choose [1,2 or 3]", PromptForm::question};
        case Question::fixed_speed: return {"Fix speed [m/s] = ", PromptForm::question};
        case Question::fixed_shear_stress:
            return {"Fix shear stress [N/m^2]", PromptForm::question};
        case Question::fixed_slope: return {"Fix slope of the line [-]", PromptForm::question};
        case Question::first_diameter:
        case Question::change_of_diameter: return {"Choose D[m]=", PromptForm::question};
        case Question::speed_diameter:
            return {"                                       Choose D[m]=", PromptForm::question};
        // The prompt names 0.85 while the speed mode refuses a y/D above 0.9:
        // the text is the program's own and stays as users know it.
        case Question::diameter_again:
            return {"                    y/D>0.85, Choose again D[m]=", PromptForm::question};
        case Question::fill_too_high:
            return {"y/D > 1, do you want to continue(0) or change the diameter(1)?",
                    PromptForm::plain};
        case Question::chosen_fill: return {"Choose a value of y/D[-]", PromptForm::plain};
        case Question::not_converging:
            return {"The calculations do not converge, choose a value of y/D[-]",
                    PromptForm::plain};
        case Question::confirmation:
            return {"Do you want to continue(1) or change the diameter(0)", PromptForm::question};
    }
    return {"", PromptForm::question};
}

}  // namespace stormsewer
