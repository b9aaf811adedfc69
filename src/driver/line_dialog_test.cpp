// The dialog of one line on memory channels: which questions it asks, in
// which order and with which view of the line, for the paths of each design
// mode, and how it takes a refused answer; the menu's answer.
#include "driver/line_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "driver/run_sequence.h"
#include "support/file_bytes.h"

namespace stormsewer {
namespace {

using Q = Question;

// Answers from a script and notes every question and the view it came
// with; a pause takes no answer of the script.
class ScriptedAnswers : public AnswerSource {
public:
    explicit ScriptedAnswers(std::vector<float> script) : script_(std::move(script)) {}

    // Notes the question before deciding on an answer, so pauses and the question that finds the
    // script empty are recorded too. An empty script gives nullopt, which design_line turns into
    // InputEnded.
    std::optional<float> answer(const AskedQuestion& question) override {
        asked.push_back(question.question);
        views.push_back(question.line);
        // The record is the line's only while it is asked about.
        labels.push_back(question.line.record ? question.line.record->label : "(none)");
        if (question.question == Q::pause) return 0.0f;
        if (next_ >= script_.size()) return std::nullopt;
        return script_[next_++];
    }
    // Returns instead of throwing, so the design asks again; the text is copied into a string of
    // its own.
    void refuse(const Refusal& refusal) override { refusals.emplace_back(refusal.console_line); }

    std::vector<Question> asked;
    std::vector<LineView> views;
    std::vector<std::string> labels;  // of the record each question came with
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

    // The default tolerance of 1e30 is so wide that the first pass converges, which keeps scripts
    // short. A tolerance of -1 is never met and drives a path to the iteration limit.
    explicit OneLineRun(DesignMode mode, double tolerance = 1e30) {
        run.channels.console = memory_channel(80);
        run.channels.report = memory_channel();
        InputChannel table = memory_input(shipped_duct_table());
        // The duct table must be filled before a design looks up a section in it.
        read_duct_values(run.duct_table, run.channels.input, table);

        SystemParameters& parameters = run.parameters;
        parameters.ks = 80;
        parameters.a = 40;
        parameters.n = 0.5f;
        parameters.v0 = 40;
        parameters.tolerance = tolerance;
        parameters.line_count = 1;
        // Comes after the raw parameters are set, since it derives further values from them.
        derive_parameters(parameters, run.channels.console);

        LineRecord record;
        record.label = "A1";
        record.surface_ha = 1;
        record.length_m = 100;
        record.phi = 0.5f;
        record.kind = EXT;
        run.lines.records.add(record);
        // design_line writes into the result entry of its line, so each record needs an entry
        // beside it.
        run.lines.results.emplace_back();
        run.design_mode = mode;
    }

    std::string report() const { return run.channels.report.pending; }
};

// The script holds only real answers, while the expected questions include the pauses, so the two
// lists differ in length.
struct DialogPath {
    const char* name;
    DesignMode mode;
    double tolerance;
    std::vector<float> script;
    std::vector<Question> asked;
};

// Read each script in step with its questions, passing over the pauses. In
// SpeedLineRefusedThenAccepted, 1 is the speed, 1 the diameter, 0 refuses the line, 1.2 is the new
// diameter and 1 accepts. In SlopeFillTooHighThenChosenFill, 0.005 is the slope, 0.01 a diameter
// that overfills, 0 declines a new one, 0.5 is the typed fill and 1 accepts.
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
         std::vector<Question> asked = {Q::pause, Q::fixed_shear_stress, Q::first_diameter};
         // One pause per pass: the counter takes 1, 3, 5 up to 21, eleven values, and the limit is
         // tested after the pause of the pass.
         for (int iteration = 0; iteration < 11; ++iteration) asked.push_back(Q::pause);
         asked.insert(asked.end(), {Q::not_converging, Q::confirmation, Q::pause});
         return asked;
     }()},
};

class LineDialog : public ::testing::TestWithParam<DialogPath> {};

// Runs every path through one set of checks: the exact order of the questions, the stored result,
// the running sums, the report block and the view that came with each question.
TEST_P(LineDialog, AsksTheQuestionsOfItsPathAndStoresTheResult) {
    const DialogPath& path = GetParam();
    OneLineRun one(path.mode, path.tolerance);
    ScriptedAnswers answers(path.script);
    // Lines count from 1, both for the record fetched and for the k passed along with it.
    const LineWork work = design_line(one.run, one.run.lines.record(1), 1, answers);

    EXPECT_EQ(answers.asked, path.asked);
    EXPECT_TRUE(answers.refusals.empty());
    const LineResult& result = one.run.lines.result(1);
    EXPECT_EQ(result.total_surface_ha, 1.0f);
    EXPECT_EQ(result.diameter_m, work.design.d);
    // The accepted line's pipe volume goes into the sums the next lines use.
    EXPECT_EQ(one.run.catchment.sums.all_pipe_volume,
              static_cast<float>(work.iteration.working_vop));
    // Keeps the equality above from passing with zero on both sides.
    EXPECT_GT(one.run.catchment.sums.all_pipe_volume, 0.0f);
    EXPECT_NE(one.report().find("For line from A1:\r\n"), std::string::npos);

    // Every question is asked about the line, as it stands when it is asked:
    // the last confirmation sees the accepted y/D, and the iteration's A'.
    for (const LineView& view : answers.views) EXPECT_EQ(view.table, &one.run.duct_table);
    for (const std::string& label : answers.labels) EXPECT_EQ(one.run.lines.record(1).label, label);
    // Searched from the back, because a refused line is confirmed more than once and only the last
    // view matches the stored result.
    const auto last_confirmation =
        std::find(answers.asked.rbegin(), answers.asked.rend(), Q::confirmation);
    ASSERT_NE(last_confirmation, answers.asked.rend());
    // The distance to rend counts the elements up to and including the match, so one less is its
    // index. In SpeedAcceptedAtOnce six questions are asked and the confirmation is the fifth: the
    // distance is 5 and the index 4.
    const LineView& confirmed =
        answers.views[static_cast<std::size_t>(answers.asked.rend() - last_confirmation) - 1];
    EXPECT_EQ(confirmed.fill_ratio, result.fill_ratio);
    EXPECT_EQ(confirmed.section_m2, work.iteration.section_m2);
    EXPECT_GT(confirmed.section_m2, 0.0f);
}

// The path's name becomes the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Paths, LineDialog, ::testing::ValuesIn(DIALOG_PATHS),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// The two answers go to the speed and the diameter, so the confirmation finds none. The exception
// passes finish_line by, hence no block for the line in the report.
TEST(LineDialog, AnswersEndingBeforeTheLineIsDoneStopTheDesign) {
    OneLineRun one(DesignMode::speed);
    ScriptedAnswers answers({1, 1});  // no answer left for the confirmation
    EXPECT_THROW(design_line(one.run, one.run.lines.record(1), 1, answers), InputEnded);
    EXPECT_EQ(one.report().find("For line from "), std::string::npos);
}

// --- refused answers ---

TEST(LineDialog, FixedValueThatIsNotPositiveIsRefusedAndAskedAgain) {
    OneLineRun one(DesignMode::speed);
    // The first three are refused in turn, infinity because it is not finite; then come 1 for the
    // speed, 1 for the diameter and 1 to accept. That makes three refusals and four times the
    // question.
    ScriptedAnswers answers({0, -1, INFINITY, 1, 1, 1});
    design_line(one.run, one.run.lines.record(1), 1, answers);
    EXPECT_EQ(answers.refusals, std::vector<std::string>(3, "The value must be a positive number"));
    EXPECT_EQ(std::count(answers.asked.begin(), answers.asked.end(), Q::fixed_speed), 4);
    EXPECT_EQ(one.run.lines.result(1).speed_ms, 1.0f);
}

TEST(LineDialog, TypedFixedValueRefusedShowsWhyAndTheQuestionAgain) {
    OneLineRun one(DesignMode::slope);
    // One entry per prompt: the catchment pause, two refused slopes, the accepted slope, the
    // diameter, the pause of the single pass, the confirmation and the closing pause.
    one.run.channels.keyboard = typed_keyboard({"", "0", "abc", "0.005", "1", "", "1", ""});
    KeyboardAnswers answers(one.run.channels);
    design_line(one.run, one.run.lines.record(1), 1, answers);
    const std::string refused =
        "Fix slope of the line [-]? \r\nThe value must be a positive number\r\n";
    const std::string& console = one.run.channels.console.pending;
    // The third prompt is followed directly by the diameter question, which shows that 0.005 was
    // taken without a refusal.
    EXPECT_NE(console.find(refused + refused + "Fix slope of the line [-]? \r\nChoose D[m]=? "),
              std::string::npos)
        << console;
    EXPECT_EQ(one.run.lines.result(1).slope, 0.005f);
}

TEST(LineDialog, PipedFixedValueRefusedStopsTheRunNamingTheLine) {
    OneLineRun one(DesignMode::speed);
    // The blank line answers the pause and 0 the speed. The 1 after it would be valid, so a design
    // that asked again instead of stopping would take it.
    one.run.channels.keyboard = piped_keyboard("\n0\n1\n");
    KeyboardAnswers answers(one.run.channels);
    try {
        design_line(one.run, one.run.lines.record(1), 1, answers);
        // Reached only when no exception came, so a design that carries on or finishes fails here.
        FAIL() << "the run went on";
    } catch (const RunStopped& stopped) {
        EXPECT_EQ(stopped.message, "the fixed value of line A1 must be a positive number");
    }
}

TEST(DesignMenu, TypedAnswerOtherThanOneTwoOrThreeIsAskedAgain) {
    Channels channels;
    channels.console = memory_channel(80);
    // The first four entries are refused, the empty one and 1.5 among them, which is the count of
    // the loop below. 2.0 equals 2 and picks the shear stress mode.
    channels.keyboard = typed_keyboard({"4", "", "x", "1.5", "2.0"});
    KeyboardAnswers answers(channels);
    EXPECT_EQ(ask_design_mode(answers), DesignMode::shear_stress);
    std::string expected;
    for (int refused = 0; refused < 4; ++refused) {
        expected += "   Choose [1,2 or 3]? \r\n   The answer must be 1, 2 or 3\r\n";
    }
    // The closing prompt has no refusal after it, since the fifth entry is accepted.
    EXPECT_EQ(channels.console.pending, expected + "   Choose [1,2 or 3]? \r\n");
}

TEST(DesignMenu, PipedAnswerOtherThanOneTwoOrThreeStopsTheRun) {
    // The blank line before 1 must itself count as a wrong answer and not be skipped in favour of
    // the 1.
    for (const char* answer : {"4\n", "\n1\n", "x\n", "0\n"}) {
        Channels channels;
        channels.console = memory_channel(80);
        channels.keyboard = piped_keyboard(answer);
        KeyboardAnswers answers(channels);
        EXPECT_THROW(ask_design_mode(answers), RunStopped) << answer;
        // With piped input the stop is told by the exception alone; neither the prompt nor the
        // refusal text reaches the console.
        EXPECT_TRUE(channels.console.pending.empty());
    }
}

TEST(DesignMenu, EachModeIsItsNumber) {
    // 3.0 is among the cases because the answer is compared as a number, not as text.
    const std::pair<const char*, DesignMode> cases[] = {
        {"1", DesignMode::speed}, {"2", DesignMode::shear_stress}, {"3.0", DesignMode::slope}};
    for (const auto& [answer, mode] : cases) {
        Channels channels;
        channels.keyboard = piped_keyboard(answer);
        KeyboardAnswers answers(channels);
        EXPECT_EQ(ask_design_mode(answers), mode) << answer;
    }
}

}  // namespace
}  // namespace stormsewer
