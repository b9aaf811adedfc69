// The dialog of one line on memory channels: which questions it asks, in
// which order, for the paths of each design mode, and how it takes a refused
// answer; the menu's answer; the answers of the automatic design.
#include "driver/line_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "design/speed_design.h"
#include "driver/automatic_answers.h"
#include "driver/run_sequence.h"
#include "support/file_bytes.h"

namespace stormsewer {
namespace {

using Q = Question;

// Answers from a script and notes every question; a pause takes no answer
// of the script.
class ScriptedAnswers : public AnswerSource {
public:
    explicit ScriptedAnswers(std::vector<float> script) : script_(std::move(script)) {}

    // The question is noted before anything else, so a pause and a question left without an answer
    // appear in the list too. An empty optional says that the script has run out, and design_line
    // turns it into InputEnded.
    std::optional<float> answer(Question question) override {
        asked.push_back(question);
        if (question == Q::pause) return 0.0f;
        if (next_ >= script_.size()) return std::nullopt;
        return script_[next_++];
    }
    void refuse(const Refusal& refusal) override { refusals.emplace_back(refusal.console_line); }

    std::vector<Question> asked;
    std::vector<std::string> refusals;

private:
    std::vector<float> script_;
    std::size_t next_ = 0;
};

std::string shipped_duct_table() { return testing_support::shipped_bytes("circular_duct.dat"); }

// A run of one EXT line (1 ha, 100 m, PHI 0.5) on the shipped duct table,
// its data read and its channels in memory.
struct OneLineRun {
    RunState run;

    // The default tolerance is so large that the iteration settles in its first round. A path that
    // must never converge passes -1, which no difference can meet.
    explicit OneLineRun(DesignMode mode, double tolerance = 1e30) {
        run.channels.console = memory_channel(80);
        run.channels.report = memory_channel();
        InputChannel table = memory_input(shipped_duct_table());
        read_duct_values(run.duct_table, run.channels.input, table);

        SystemParameters& parameters = run.parameters;
        parameters.ks = 80;
        parameters.a = 40;
        parameters.n = 0.5f;
        parameters.v0 = 40;
        parameters.tolerance = tolerance;
        parameters.line_count = 1;
        // The derived values come from the fields set above, so this call has to follow them.
        derive_parameters(parameters, run.channels.console);

        LineRecord record;
        record.label = "A1";
        record.surface_ha = 1;
        record.length_m = 100;
        record.phi = 0.5f;
        record.kind = EXT;
        run.lines.records.push_back(record);
        // Records and results run in parallel, one result for each record, and both are addressed
        // by line numbers from 1.
        run.lines.results.emplace_back();
        run.design_mode = mode;
        run.current_line = 1;
    }

    std::string report() const { return run.channels.report.pending; }
};

// The script is shorter than the list of questions, since pauses take nothing from it: the first
// path asks six questions, three of them pauses, and uses three answers.
struct DialogPath {
    const char* name;
    DesignMode mode;
    double tolerance;
    std::vector<float> script;
    std::vector<Question> asked;
};

// In the speed path, 0 at the confirmation goes back to the diameter and not to the fixed speed,
// so 1.2 is the next diameter. At fill_too_high, 1 leads to a new diameter and 0 to a typed y/D:
// the shear path answers 2, 0.01, 1 and then D = 1, the slope path 0.005, 0.01, 0 and then y/D =
// 0.5. Both end with 1 for the confirmation.
const std::vector<DialogPath> DIALOG_PATHS = {
    {"SpeedAcceptedAtOnce",
     DesignMode::speed,
     1e30,
     {1, 1, 1},
     {Q::pause, Q::fixed_speed, Q::pause, Q::speed_diameter, Q::confirmation, Q::pause}},
    {"SpeedOverfullDiameterAskedAgain",
     DesignMode::speed,
     1e30,
     {1, 0.01f, 1, 1},
     {Q::pause, Q::fixed_speed, Q::pause, Q::speed_diameter, Q::diameter_again, Q::confirmation,
      Q::pause}},
    {"SpeedLineRefusedThenAccepted",
     DesignMode::speed,
     1e30,
     {1, 1, 0, 1.2f, 1},
     {Q::pause, Q::fixed_speed, Q::pause, Q::speed_diameter, Q::confirmation, Q::speed_diameter,
      Q::confirmation, Q::pause}},
    {"ShearFillTooHighThenNewDiameter",
     DesignMode::shear_stress,
     1e30,
     {2, 0.01f, 1, 1, 1},
     {Q::pause, Q::fixed_shear_stress, Q::first_diameter, Q::fill_too_high, Q::change_of_diameter,
      Q::pause, Q::confirmation, Q::pause}},
    {"SlopeFillTooHighThenChosenFill",
     DesignMode::slope,
     1e30,
     {0.005f, 0.01f, 0, 0.5f, 1},
     {Q::pause, Q::fixed_slope, Q::first_diameter, Q::fill_too_high, Q::chosen_fill, Q::pause,
      Q::confirmation, Q::pause}},
    // The limit meets the eleventh iteration; no pause after the typed y/D.
    {"ShearNeverConverging",
     DesignMode::shear_stress,
     -1,
     {2, 1, 0.5f, 1},
     [] {
         // Three questions, eleven pauses and three closing questions make 17. The script's 0.5
         // answers not_converging as the typed y/D, and its last 1 confirms the line.
         std::vector<Question> asked = {Q::pause, Q::fixed_shear_stress, Q::first_diameter};
         for (int iteration = 0; iteration < 11; ++iteration) asked.push_back(Q::pause);
         asked.insert(asked.end(), {Q::not_converging, Q::confirmation, Q::pause});
         return asked;
     }()},
};

class LineDialog : public ::testing::TestWithParam<DialogPath> {};

TEST_P(LineDialog, AsksTheQuestionsOfItsPathAndStoresTheResult) {
    const DialogPath& path = GetParam();
    OneLineRun one(path.mode, path.tolerance);
    ScriptedAnswers answers(path.script);
    design_line(one.run, 1, answers);

    // The lists must match in full, so an extra, missing or misplaced question fails the path even
    // when the result is right.
    EXPECT_EQ(answers.asked, path.asked);
    EXPECT_TRUE(answers.refusals.empty());
    const LineResult& result = one.run.lines.result(1);
    EXPECT_EQ(result.total_surface_ha, 1.0f);
    // The stored diameter is the last one tried: 1.2 in the path whose first diameter is turned
    // down at the confirmation.
    EXPECT_EQ(result.diameter_m, one.run.design.d);
    // The accepted line's pipe volume goes into the sums the next lines use.
    EXPECT_EQ(one.run.catchment.sums.all_pipe_volume,
              static_cast<float>(one.run.iteration.working_vop));
    // Two zeros would pass the comparison above, so the volume must also be shown to have been
    // added.
    EXPECT_GT(one.run.catchment.sums.all_pipe_volume, 0.0f);
    EXPECT_NE(one.report().find("For line from A1:\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Paths, LineDialog, ::testing::ValuesIn(DIALOG_PATHS),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(LineDialog, AnswersEndingBeforeTheLineIsDoneStopTheDesign) {
    OneLineRun one(DesignMode::speed);
    ScriptedAnswers answers({1, 1});  // no answer left for the confirmation
    EXPECT_THROW(design_line(one.run, 1, answers), InputEnded);
    // The line's block is written only once the line is confirmed, so a design cut short must
    // leave none in the report.
    EXPECT_EQ(one.report().find("For line from "), std::string::npos);
}

// --- refused answers ---

TEST(LineDialog, FixedValueThatIsNotPositiveIsRefusedAndAskedAgain) {
    OneLineRun one(DesignMode::speed);
    // The first three answers are refused, infinity among them although it is above zero. The
    // fourth is the fixed speed, which makes four askings, and the last two are the diameter and
    // the confirmation.
    ScriptedAnswers answers({0, -1, INFINITY, 1, 1, 1});
    design_line(one.run, 1, answers);
    EXPECT_EQ(answers.refusals, std::vector<std::string>(3, "The value must be a positive number"));
    EXPECT_EQ(std::count(answers.asked.begin(), answers.asked.end(), Q::fixed_speed), 4);
    EXPECT_EQ(one.run.lines.result(1).speed_ms, 1.0f);
}

TEST(LineDialog, TypedFixedValueRefusedShowsWhyAndTheQuestionAgain) {
    OneLineRun one(DesignMode::slope);
    // In order: a pause, the refused 0 and abc, the slope 0.005, the diameter 1, a pause, the
    // confirmation and the last pause.
    one.run.channels.keyboard = typed_keyboard({"", "0", "abc", "0.005", "1", "", "1", ""});
    KeyboardAnswers answers(one.run.channels);
    design_line(one.run, 1, answers);
    const std::string refused =
        "Fix slope of the line [-]? \r\nThe value must be a positive number\r\n";
    const std::string& console = one.run.channels.console.pending;
    // Searching for one unbroken string shows that nothing else is printed between a refusal and
    // the next question, and that the accepted slope leads straight to the diameter.
    EXPECT_NE(console.find(refused + refused + "Fix slope of the line [-]? \r\nChoose D[m]=? "),
              std::string::npos)
        << console;
    EXPECT_EQ(one.run.lines.result(1).slope, 0.005f);
}

TEST(LineDialog, PipedFixedValueRefusedStopsTheRunNamingTheLine) {
    OneLineRun one(DesignMode::speed);
    // The empty line answers the first pause and 0 the fixed speed. The 1 after it must not be
    // taken as a second try, as it would be from a typed keyboard.
    one.run.channels.keyboard = piped_keyboard("\n0\n1\n");
    KeyboardAnswers answers(one.run.channels);
    try {
        design_line(one.run, 1, answers);
        FAIL() << "the run went on";
    } catch (const RunStopped& stopped) {
        EXPECT_EQ(stopped.message, "the fixed value of line A1 must be a positive number");
    }
}

TEST(DesignMenu, TypedAnswerOtherThanOneTwoOrThreeIsAskedAgain) {
    Channels channels;
    channels.console = memory_channel(80);
    // Four answers are refused, the empty one and the fraction 1.5 included; 2.0 is a whole number
    // and counts as 2. The question therefore appears five times and the refusal four.
    channels.keyboard = typed_keyboard({"4", "", "x", "1.5", "2.0"});
    KeyboardAnswers answers(channels);
    EXPECT_EQ(ask_design_mode(answers), DesignMode::shear_stress);
    std::string expected;
    for (int refused = 0; refused < 4; ++refused) {
        expected += "   Choose [1,2 or 3]? \r\n   The answer must be 1, 2 or 3\r\n";
    }
    EXPECT_EQ(channels.console.pending, expected + "   Choose [1,2 or 3]? \r\n");
}

TEST(DesignMenu, PipedAnswerOtherThanOneTwoOrThreeStopsTheRun) {
    // In the second case the empty line is itself the answer: it is not skipped to reach the 1
    // behind it.
    for (const char* answer : {"4\n", "\n1\n", "x\n", "0\n"}) {
        Channels channels;
        channels.console = memory_channel(80);
        channels.keyboard = piped_keyboard(answer);
        KeyboardAnswers answers(channels);
        EXPECT_THROW(ask_design_mode(answers), RunStopped) << answer;
        EXPECT_TRUE(channels.console.pending.empty());
    }
}

TEST(DesignMenu, EachModeIsItsNumber) {
    const std::pair<const char*, DesignMode> cases[] = {
        {"1", DesignMode::speed}, {"2", DesignMode::shear_stress}, {"3.0", DesignMode::slope}};
    for (const auto& [answer, mode] : cases) {
        Channels channels;
        // These answers have no line feed at the end, so a last line that simply stops must be
        // read as well.
        channels.keyboard = piped_keyboard(answer);
        KeyboardAnswers answers(channels);
        EXPECT_EQ(ask_design_mode(answers), mode) << answer;
    }
}

// --- the automatic design's answers ---

// Lines of the given kinds and accepted diameters.
void add_lines(RunState& run, const std::vector<std::pair<std::int16_t, float>>& lines) {
    for (const auto& [kind, diameter] : lines) {
        LineRecord record;
        record.label = "L" + std::to_string(run.lines.records.size() + 1);
        record.kind = kind;
        run.lines.records.push_back(record);
        LineResult result;
        result.diameter_m = diameter;
        // Each record gets its result in the same pass, so both lists keep the same length and a
        // line number finds the two together.
        run.lines.results.push_back(result);
    }
}

struct UpstreamCase {
    const char* name;
    std::vector<std::pair<std::int16_t, float>> lines;  // the last one is designed
    float first_candidate;
};

// An INT line looks back to the nearest EXT line: with 1.4, 0.6 and 0.5 above it, the 1.4 belongs
// to another branch and the larger of 0.6 and 0.5 counts. With no EXT line above, the search goes
// back to line one, as it does for MAIN and for kind 5. A diameter of 0 marks the line still to be
// designed.
const std::vector<UpstreamCase> UPSTREAM_CASES = {
    {"ExtLineTakesTheSmallest", {{EXT, 1.2f}, {EXT, 0}}, 0.3f},
    {"IntLineFromItsBranchStart", {{EXT, 1.4f}, {EXT, 0.6f}, {INT, 0.5f}, {INT, 0}}, 0.6f},
    {"IntLineBeforeAnyExtFromLineOne", {{INT, 0.7f}, {MAIN, 0.4f}, {INT, 0}}, 0.7f},
    {"MainLineFromLineOne", {{EXT, 1.1f}, {EXT, 0.5f}, {INT, 0.6f}, {MAIN, 0}}, 1.1f},
    {"OtherKindLikeMain", {{EXT, 0.9f}, {EXT, 0.5f}, {5, 0}}, 0.9f},
    {"BetweenCatalogueDiametersTakesTheNextLarger", {{EXT, 0.75f}, {INT, 0}}, 0.8f},
};

class AutomaticUpstream : public ::testing::TestWithParam<UpstreamCase> {};

TEST_P(AutomaticUpstream, CandidatesAreAtLeastEveryDiameterAcceptedUpstream) {
    const UpstreamCase& c = GetParam();
    RunState run;
    add_lines(run, c.lines);
    run.current_line = c.lines.size();
    AutomaticDesign design;
    design.mode = DesignMode::slope;
    design.fixed_value = 0.004f;
    AutomaticAnswers answers(run, design);
    // The questions come in the order design_line asks them, the fixed value before the first
    // diameter.
    EXPECT_EQ(answers.answer(Q::fixed_slope), 0.004f);
    EXPECT_EQ(answers.answer(Q::first_diameter), c.first_candidate);
    // Every further diameter question takes the next candidate up.
    float previous = c.first_candidate;
    // There is no count to end the loop: it runs until the candidates are used up, which the
    // answers report by throwing RunStopped.
    while (true) {
        float next = 0;
        try {
            next = *answers.answer(Q::change_of_diameter);
        } catch (const RunStopped& stopped) {
            EXPECT_NE(stopped.message.find("the largest tried is 3 m"), std::string::npos)
                << stopped.message;
            break;
        }
        EXPECT_GT(next, previous);
        previous = next;
    }
    // The largest diameter must have been offered before the run stops, not merely named in the
    // message.
    EXPECT_EQ(previous, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AutomaticUpstream, ::testing::ValuesIn(UPSTREAM_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(AutomaticAnswers, ConfirmsOnlyWithinTheLargestFilling) {
    RunState run;
    add_lines(run, {{EXT, 0}});
    run.current_line = 1;
    AutomaticDesign design;
    design.max_fill = 0.7f;
    AutomaticAnswers answers(run, design);
    // The limit itself is still accepted. A NaN fill compares false with any limit and must come
    // out as a refusal, 0.
    const std::pair<float, float> cases[] = {{0.69f, 1}, {0.7f, 1}, {0.71f, 0}, {NAN, 0}};
    for (const auto& [fill, confirmation] : cases) {
        run.design.fill_ratio = fill;
        EXPECT_EQ(answers.answer(Q::confirmation), confirmation) << fill;
        // NaN is not equal to itself, so this comparison would fail for it whatever the answer.
        // For the other fills, not_converging hands back the y/D reached as the typed one.
        if (!std::isnan(fill)) {
            EXPECT_EQ(answers.answer(Q::not_converging), fill);
        }
    }
    // 1 is the answer that leads to another diameter, as in the dialog paths above.
    EXPECT_EQ(answers.answer(Q::fill_too_high), 1.0f);
    EXPECT_EQ(answers.answer(Q::menu), 1.0f);
}

TEST(AutomaticAnswers, SpeedModeSkipsDiametersThatWouldFillAboveTheLimit) {
    OneLineRun one(DesignMode::speed);
    // No design step runs in this test, so the section that speed mode would have computed is set
    // by hand.
    one.run.iteration.section_m2 = 0.2f;  // A' of the line, m^2
    AutomaticDesign design;
    design.fixed_value = 1;
    AutomaticAnswers answers(one.run, design);
    answers.answer(Q::fixed_speed);
    const float d = *answers.answer(Q::speed_diameter);
    // The diameter given fills at most 0.85; the next smaller one would not.
    auto fill_of = [&](float diameter) {
        // The same row search as in the speed lookup: the section over D squared picks the row, so
        // a larger pipe fills less. At D = 0.5 the ratio is 0.2 / 0.25 = 0.8, more than the 0.785
        // of a full circle.
        return one.run.duct_table.at(speed_row(0.2f, one.run.duct_table, diameter).row, FILL_RATIO);
    };
    EXPECT_LE(fill_of(d), 0.85f);
    const auto smaller = std::find(design.diameters.begin(), design.diameters.end(), d);
    // The line below reads the diameter before this one, so the first of the catalogue must be
    // ruled out; this also shows that at least one diameter was skipped.
    ASSERT_NE(smaller, design.diameters.begin());
    EXPECT_GT(fill_of(*(smaller - 1)), 0.85f);
}

}  // namespace
}  // namespace stormsewer
