// The numbers of the command line in the forms a user may write them; the
// refusals are tested end to end with the program's messages.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stormsewer {
namespace {

// The program name goes in front because argv[0] is not an option; parsed({}) therefore passes an
// argc of 1. The pointers in argv borrow from `arguments`, taken by value so that its strings
// outlive the parse. No null ends the array, so the parser has only argc to stop at.
CommandLine parsed(std::vector<std::string> arguments) {
    std::vector<const char*> argv = {"stormsewer"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

struct NumberForm {
    const char* text;
    float value;
};

// A leading plus, a bare point on either side and both cases of the exponent letter. Each text is
// read to the single nearest its value, as the literal beside it is, so the test can compare
// without a tolerance.
const NumberForm NUMBER_FORMS[] = {
    {"1", 1.0f},     {"+1.5", 1.5f},    {".5", 0.5f},      {"2.", 2.0f},
    {"1e-3", 1e-3f}, {"2.5E+1", 25.0f}, {"0.004", 0.004f}, {"+.25", 0.25f},
};

TEST(CommandLine, FixedValuesInEveryPlainForm) {
    // The text streamed after a check names the row that failed. The ASSERT on `automatic` comes
    // before the optional is dereferenced.
    for (const NumberForm& form : NUMBER_FORMS) {
        const CommandLine line = parsed({"--slope", form.text});
        ASSERT_EQ(line.command, Command::design) << form.text;
        ASSERT_TRUE(line.run.automatic) << form.text;
        EXPECT_EQ(line.run.automatic->mode, DesignMode::slope);
        EXPECT_EQ(line.run.automatic->fixed_value, form.value) << form.text;
    }
}

TEST(CommandLine, CatalogueSortedAndMadeUniqueAndFillUpToOne) {
    // Four diameters are given but "+0.5" and ".5" are one value, so three remain, rising. A fill
    // of 1 is the upper end and lies above the default of 0.85.
    const CommandLine line =
        parsed({"--speed", "1", "--diameters", "+0.5,0.3,.5,1.0", "--fill", "+1"});
    ASSERT_EQ(line.command, Command::design);
    ASSERT_TRUE(line.run.automatic);
    EXPECT_EQ(line.run.automatic->diameters, (std::vector<float>{0.3f, 0.5f, 1.0f}));
    EXPECT_EQ(line.run.automatic->max_fill, 1.0f);
    EXPECT_TRUE(line.run.record) << "an automatic design leaves its answers";
}

TEST(CommandLine, LevelsCoverAndTheSlopeOfTheTerrain) {
    // Levels alone leave the dialog in charge: no automatic design is made.
    const CommandLine plain = parsed({"--levels", "ground.csv"});
    ASSERT_EQ(plain.command, Command::design);
    EXPECT_EQ(plain.run.levels_file, "ground.csv");
    EXPECT_EQ(plain.run.least_cover_m, 1.0);
    EXPECT_FALSE(plain.run.automatic);

    // The cover is a double: 1.2 as the double nearest to it, not a single widened.
    const CommandLine terrain = parsed(
        {"--slope", "terrain", "--min-slope", "+.002", "--levels", "g.csv", "--cover", "1.2"});
    ASSERT_EQ(terrain.command, Command::design);
    ASSERT_TRUE(terrain.run.automatic);
    EXPECT_EQ(terrain.run.automatic->mode, DesignMode::slope);
    EXPECT_TRUE(terrain.run.automatic->terrain_slope);
    EXPECT_EQ(terrain.run.automatic->min_slope, 0.002f);
    EXPECT_EQ(terrain.run.least_cover_m, 1.2);

    // Without --min-slope the terrain slope falls back to DEFAULT_MIN_SLOPE.
    const CommandLine least = parsed({"--slope", "terrain", "--levels", "g.csv"});
    ASSERT_TRUE(least.run.automatic);
    EXPECT_EQ(least.run.automatic->min_slope, 0.001f);
    EXPECT_FALSE(parsed({"--slope", "0.004"}).run.automatic->terrain_slope);

    const CommandLine check = parsed({"check", "--levels", "g.csv", "sys.dat"});
    ASSERT_EQ(check.command, Command::check);
    EXPECT_EQ(check.check.levels_file, "g.csv");
    EXPECT_EQ(check.check.system_file, "sys.dat");
    EXPECT_FALSE(parsed({"check"}).check.levels_file);
}

TEST(CommandLine, DesignLimitsWithTheirDefaults) {
    const DesignLimits defaults = parsed({}).run.limits;
    EXPECT_EQ(defaults.v_min_ms, 0.5);
    EXPECT_EQ(defaults.v_max_ms, 5.0);
    EXPECT_EQ(defaults.tau_min, 1.0);
    EXPECT_EQ(defaults.max_depth_m, 5.0);
    // Each read as a double, in any plain form; with the dialog or a fixed value.
    const CommandLine given = parsed({"--v-min", ".6", "--v-max", "+4.5", "--tau-min", "1.2",
                                      "--levels", "g.csv", "--max-depth", "3e0"});
    EXPECT_EQ(given.command, Command::design);
    // Equality holds only if the text is read straight to a double: 0.6 passed through a single
    // would come back as about 0.60000002.
    EXPECT_EQ(given.run.limits.v_min_ms, 0.6);
    EXPECT_EQ(given.run.limits.v_max_ms, 4.5);
    EXPECT_EQ(given.run.limits.tau_min, 1.2);
    EXPECT_EQ(given.run.limits.max_depth_m, 3.0);
    // A limit is also taken beside a fixed slope, here above the default of 5.
    EXPECT_EQ(parsed({"--slope", "0.004", "--v-max", "8"}).run.limits.v_max_ms, 8.0);
}

}  // namespace
}  // namespace stormsewer
