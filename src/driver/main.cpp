// stormsewer: the design of a storm sewer system by the linear reservoir
// model, in a text console. With no arguments it is the interactive program:
// it reads input_system.dat and circular_duct.dat of the current folder and
// writes its report there. The entry point only dispatches.
#include <memory>

#include "driver/check_command.h"
#include "driver/command_line.h"
#include "driver/join_command.h"
#include "driver/run_sequence.h"
#include "text/console.h"

int main(int argc, char** argv) {
    stormsewer::console::open_missing_standard_descriptors();
    stormsewer::console::make_closed_pipes_write_errors();
    const stormsewer::CommandLine line = stormsewer::parse_command_line(argc, argv);
    switch (line.command) {
        case stormsewer::Command::done: return line.exit_status;
        case stormsewer::Command::check: return stormsewer::run_check(line.check);
        case stormsewer::Command::join: return stormsewer::run_join(line.join);
        case stormsewer::Command::design: break;
    }
    auto run = std::make_unique<stormsewer::RunState>();
    run->options = line.run;
    run->channels.console = stormsewer::console_channel();
    run->channels.keyboard = stormsewer::console_keyboard();
    return stormsewer::run_program(*run);
}
