// The banner: the program's title block, on the console at the start of a
// run and again at the head of the report.
#include "report/banner.h"

#include <string>
#include <string_view>

#include "program_version.h"

namespace stormsewer {

namespace {

// "(Version x.y.z)" after 60 blanks.
const std::string VERSION_LINE =
    std::string(60, ' ') + "(Version " + std::string(PROGRAM_VERSION) + ")";

const std::string_view BANNER_LINES[] = {
    "***************************************************************************",
    "*               PROGRAMMING TO DESIGN A STORM SEWER SYSTEM                *",
    "*                     USING LINEAR RESERVOIR MODEL                        *",
    "***************************************************************************",
    VERSION_LINE,
    " ",
    "  Storm sewer design by the linear reservoir model, free software",
    "  ~~~~~~~~~~~~~~~~~~~~ documentation: README.md ~~~~~~~~~~~~~~~~~~~~",
};

}  // namespace

void write_banner(TextChannel& channel, int closing_blank_lines) {
    for (std::string_view line : BANNER_LINES) write_text(channel, line, Separator::end);
    for (int i = 0; i < closing_blank_lines; ++i) write_text(channel, BLANK_LINE, Separator::end);
}

}  // namespace stormsewer
