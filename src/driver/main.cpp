// stormsewer: the design of a storm sewer system by the linear reservoir
// model, in a text console. With no arguments it is the interactive program:
// it reads input_system.dat and circular_duct.dat of the current folder and
// writes its report there. The entry point only dispatches.
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "driver/check_command.h"
#include "driver/command_line.h"
#include "driver/join_command.h"
#include "driver/out_of_memory.h"
#include "driver/run_sequence.h"
#include "text/console.h"

namespace {

int run_command(int argc, char** argv) {
    stormsewer::CommandLine line = stormsewer::parse_command_line(argc, argv);
    switch (line.command) {
        case stormsewer::Command::done: return line.exit_status;
        case stormsewer::Command::check: return stormsewer::run_check(line.check);
        case stormsewer::Command::join: return stormsewer::run_join(line.join);
        case stormsewer::Command::design: break;
    }
    auto run = std::make_unique<stormsewer::RunState>();
    run->options = std::move(line.run);
    run->channels.console = stormsewer::console_channel();
    run->channels.keyboard = stormsewer::console_keyboard();
    return stormsewer::run_program(*run);
}

}  // namespace

int main(int argc, char** argv) {
    stormsewer::console::open_missing_standard_descriptors();
    stormsewer::console::make_closed_pipes_write_errors();
    stormsewer::console::place_large_blocks_alike();
    // Every command stops so, with nothing written: a check or a join writes
    // its output once it is whole, a resumed run reads its answers whole
    // before anything else (a design run tells its own stop).
    try {
        return run_command(argc, argv);
    } catch (const std::bad_alloc&) {
        stormsewer::console::write_stderr_line("stormsewer: " +
                                               std::string(stormsewer::OUT_OF_MEMORY_MESSAGE));
        return 1;
    }
}
