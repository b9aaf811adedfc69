// The limits of a designed system on small tables of lines: which lines are
// told, once per limit, with the value and the limit.
#include "design/design_limits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace stormsewer {
namespace {

// The defaults lie within the default limits, so a case spells out only what it breaks. Rows fill
// the fields by position: to set a drop, a row has to repeat d, v and tau before it, as {"A2",
// INT, 0.8f, 1, 2, 0.957} does.
struct Line {
    const char* label;
    std::int16_t kind;
    float d = 0.8f;
    float v = 1;
    float tau = 2;
    // Laid on the ground: the drop and the depths of the inverts below it.
    double drop = 0;
    double depth_up = 2;
    double depth_down = 2;
};

using Told = std::pair<std::size_t, std::string>;  // line k and the message

// One system and the warnings expected of it, in the order they are told; an empty list means that
// none may come.
struct LimitsCase {
    const char* name;
    std::vector<Line> lines;
    // The levels are built either way; this decides whether limit_warnings gets them or null.
    bool laid;
    std::vector<Told> told;
    // By position v_min, v_max, tau_min and max_depth: {0.5, 5.0, 1.0, 3.0} changes the depth
    // alone.
    DesignLimits limits = {};
};

// Builds the storage, the pipes and the network of a case afresh, so cases share no state, and
// reduces each warning to a pair that can be compared with ==.
std::vector<Told> told_of(const LimitsCase& c) {
    LineStorage storage;
    std::vector<PipeLevels> pipes;
    for (const Line& line : c.lines) {
        LineRecord record;
        record.label = line.label;
        record.kind = line.kind;
        // The checks read neither the surface nor the length, so the same values serve every line.
        record.surface_ha = 1;
        record.length_m = 100;
        storage.records.add(record);
        LineResult result;
        result.diameter_m = line.d;
        result.speed_ms = line.v;
        result.shear_stress = line.tau;
        // One result and one pipe go in per record, in the same order, so that k means the same
        // line in all three.
        storage.results.push_back(result);
        PipeLevels pipe;
        // The ground falls 1 m along each pipe, so a depth measured from the wrong end would show:
        // an invert 6.25 m below the lower end lies at 92.75, which is 7.25 m below the upper one.
        pipe.ground_up_m = 100;
        pipe.ground_down_m = 99;
        pipe.invert_up_m = 100 - line.depth_up;
        pipe.invert_down_m = 99 - line.depth_down;
        pipe.drop_m = line.drop;
        pipes.push_back(pipe);
    }
    // Built once all the records are in, since the lines flowing into one are found among them.
    const SewerNetwork network = sewer_network(storage);
    std::vector<Told> told;
    for (const LimitWarning& warning :
         limit_warnings(storage, network, c.laid ? &pipes : nullptr, c.limits)) {
        told.emplace_back(warning.line, warning.message);
    }
    return told;
}

// The end of a slow warning, from the unit after the limit. It must stay above LIMITS_CASES, whose
// messages are joined from it: such objects are initialised in the order they are defined in the
// file.
const std::string SLOW = "m/s (--v-min): solids may settle in the pipe";

// The cases at a limit use 0.5 and 1, which binary floating point holds exactly, so they test the
// comparison and not a rounding. Each name becomes a test name, so it must be unique and made of
// characters that GoogleTest accepts there, such as letters and digits.
const std::vector<LimitsCase> LIMITS_CASES = {
    {"AllWithin", {{"A1", EXT}, {"A2", INT, 0.9f}, {"M1", MAIN, 1.0f}}, true, {}},
    {"SlowAtTheLimitIsWithin", {{"A1", EXT, 0.8f, 0.5f, 1}}, false, {}},
    {"Slow",
     {{"A1", EXT}, {"A2", INT, 2.0f, 0.146f}},
     false,
     {{2, "the speed 0.146 m/s is below 0.5 " + SLOW}}},
    {"Fast",
     {{"A1", EXT, 0.3f, 10}},
     false,
     {{1, "the speed 10.000 m/s is above 5 m/s (--v-max): the flow may scour the pipe"}}},
    {"LowShearStress",
     {{"A1", EXT, 0.8f, 0.7f, 0.85f}},
     false,
     {{1,
       "the shear stress 0.850 N/m^2 is below 1 N/m^2 (--tau-min): the flow may not clear the "
       "solids that settle"}}},
    // Each limit once, in the order of the limits, line by line.
    {"SlowAndLowOnTwoLines",
     {{"A1", EXT, 0.8f, 0.3f, 0.4f}, {"A2", INT, 0.9f, 0.2f, 0.3f}},
     false,
     {{1, "the speed 0.300 m/s is below 0.5 " + SLOW},
      {1,
       "the shear stress 0.400 N/m^2 is below 1 N/m^2 (--tau-min): the flow may not clear "
       "the solids that settle"},
      {2, "the speed 0.200 m/s is below 0.5 " + SLOW},
      {2,
       "the shear stress 0.300 N/m^2 is below 1 N/m^2 (--tau-min): the flow may not clear "
       "the solids that settle"}}},
    {"OwnLimits",
     {{"A1", EXT, 0.8f, 0.9f, 1.5f}},
     false,
     {{1, "the speed 0.900 m/s is below 1 " + SLOW},
      {1,
       "the shear stress 1.500 N/m^2 is below 2 N/m^2 (--tau-min): the flow may not clear the "
       "solids that settle"}},
     {1.0, 3.0, 2.0, 5.0}},
    {"SmallerThanTheLineUpstream",
     {{"A1", EXT, 0.8f}, {"A2", INT, 0.6f}},
     false,
     {{2, "the diameter 0.6 m is smaller than the 0.8 m of A1, which flows into it"}}},
    // B1 and A1 both flow into M1: the larger named, once.
    {"SmallerThanTheLargerOfTwoBranches",
     {{"A1", EXT, 0.6f}, {"B1", EXT, 0.9f}, {"M1", MAIN, 0.8f}},
     false,
     {{3, "the diameter 0.8 m is smaller than the 0.9 m of B1, which flows into it"}}},
    // A3 is held to A2, which flows into it, not to A1 further up; B1 heads
    // a branch of its own.
    {"OnlyTheLinesFlowingIn",
     {{"A1", EXT, 1.5f}, {"A2", INT, 1.2f}, {"A3", INT, 1.0f}, {"B1", EXT, 0.5f}},
     false,
     {{2, "the diameter 1.2 m is smaller than the 1.5 m of A1, which flows into it"},
      {3, "the diameter 1 m is smaller than the 1.2 m of A2, which flows into it"}}},
    {"LevelsNotLaidAreNotJudged", {{"A1", EXT, 0.8f, 1, 2, 3.0, 9, 9}}, false, {}},
    {"DropAtTheLimitIsWithin", {{"A1", EXT}, {"A2", INT, 0.8f, 1, 2, 0.5}}, true, {}},
    {"Drop",
     {{"A1", EXT}, {"A2", INT, 0.8f, 1, 2, 0.957}},
     true,
     {{2, "a drop of 0.957 m at its upstream end, above 0.5 m"}}},
    {"DeepUpstream",
     {{"A1", EXT, 0.8f, 1, 2, 0, 5.011, 4.2}},
     true,
     {{1,
       "the invert at its upstream end is 5.011 m below the ground, deeper than 5 m "
       "(--max-depth)"}}},
    // Both ends deep: told once, at the deeper.
    {"DeepAtBothEnds",
     {{"A1", EXT, 0.8f, 1, 2, 0, 5.5, 6.25}},
     true,
     {{1,
       "the invert at its downstream end is 6.250 m below the ground, deeper than 5 m "
       "(--max-depth)"}}},
    {"OwnDepth",
     {{"A1", EXT, 0.8f, 1, 2, 0, 3.5, 3}},
     true,
     {{1,
       "the invert at its upstream end is 3.500 m below the ground, deeper than 3 m "
       "(--max-depth)"}},
     {0.5, 5.0, 1.0, 3.0}},
    // Every limit of one line.
    {"EveryLimitOnce",
     {{"A1", EXT, 1.0f}, {"A2", INT, 0.7f, 0.4f, 0.5f, 1.25, 7, 6}},
     true,
     {{2, "the speed 0.400 m/s is below 0.5 " + SLOW},
      {2,
       "the shear stress 0.500 N/m^2 is below 1 N/m^2 (--tau-min): the flow may not clear "
       "the solids that settle"},
      {2, "the diameter 0.7 m is smaller than the 1 m of A1, which flows into it"},
      {2, "a drop of 1.250 m at its upstream end, above 0.5 m"},
      {2,
       "the invert at its upstream end is 7.000 m below the ground, deeper than 5 m "
       "(--max-depth)"}}},
};

class Limits : public ::testing::TestWithParam<LimitsCase> {};

// Comparing the whole vectors checks number, order, line and text at once, so a warning too many
// fails just as a missing one does.
TEST_P(Limits, EachToldOncePerLineWithTheValueAndTheLimit) {
    EXPECT_EQ(GetParam().told, told_of(GetParam()));
}

// Names each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(Systems, Limits, ::testing::ValuesIn(LIMITS_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace stormsewer
