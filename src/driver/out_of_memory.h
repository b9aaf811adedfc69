// What every command says when it runs out of memory (after "stormsewer: ").
#pragma once

#include <string_view>

namespace stormsewer {

inline constexpr std::string_view OUT_OF_MEMORY_MESSAGE =
    "out of memory: the system is too large to design with the memory available";

}  // namespace stormsewer
