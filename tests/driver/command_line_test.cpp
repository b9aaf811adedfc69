// The numbers of the command line in the forms a user may write them; the
// refusals are tested end to end with the program's messages.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stormsewer {
namespace {

// The arguments are taken by value so that the strings live until the parser returns: argv only
// points into them. The program name goes first, as in a real argv, and counts in argc.
CommandLine parsed(std::vector<std::string> arguments) {
    std::vector<const char*> argv = {"stormsewer"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

struct NumberForm {
    const char* text;
    float value;
};

const NumberForm NUMBER_FORMS[] = {
    {"1", 1.0f},     {"+1.5", 1.5f},    {".5", 0.5f},      {"2.", 2.0f},
    {"1e-3", 1e-3f}, {"2.5E+1", 25.0f}, {"0.004", 0.004f}, {"+.25", 0.25f},
};

TEST(CommandLine, FixedValuesInEveryPlainForm) {
    for (const NumberForm& form : NUMBER_FORMS) {
        const CommandLine line = parsed({"--slope", form.text});
        ASSERT_EQ(line.command, Command::design) << form.text;
        // The optional is dereferenced below, so an empty one has to end the test here.
        ASSERT_TRUE(line.run.automatic) << form.text;
        EXPECT_EQ(line.run.automatic->mode, DesignMode::slope);
        // Compared exactly: the parser must round each text to the same float as the compiler
        // rounds the literal.
        EXPECT_EQ(line.run.automatic->fixed_value, form.value) << form.text;
    }
}

TEST(CommandLine, CatalogueSortedAndMadeUniqueAndFillUpToOne) {
    const CommandLine line =
        parsed({"--speed", "1", "--diameters", "+0.5,0.3,.5,1.0", "--fill", "+1"});
    ASSERT_EQ(line.command, Command::design);
    ASSERT_TRUE(line.run.automatic);
    // "+0.5" and ".5" are one value in two notations, so four entries give three diameters, in
    // rising order whatever the order typed.
    EXPECT_EQ(line.run.automatic->diameters, (std::vector<float>{0.3f, 0.5f, 1.0f}));
    EXPECT_EQ(line.run.automatic->max_fill, 1.0f);
    EXPECT_TRUE(line.run.record) << "an automatic design leaves its answers";
}

}  // namespace
}  // namespace stormsewer
