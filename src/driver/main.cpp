// stormsewer: the design of a storm sewer system by the linear reservoir
// model, in a text console. Takes no arguments; reads input_system.dat and
// circular_duct.dat of the current folder and writes its report there.
#include <memory>

#include "driver/run_sequence.h"
#include "text/console.h"

int main() {
    stormsewer::console::open_missing_standard_descriptors();
    auto run = std::make_unique<stormsewer::RunState>();
    run->channels.console = stormsewer::console_channel();
    run->channels.keyboard = stormsewer::console_keyboard();
    return stormsewer::run_program(*run);
}
