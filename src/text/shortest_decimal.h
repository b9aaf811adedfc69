// Numbers written for other programs to read back: the shortest decimal that
// reads back as the same value, in the C locale whatever the user's.
#pragma once

#include <string>

namespace stormsewer {

// 0.85f gives "0.85", 1e-05f gives "1e-05"; read back as a single it is the
// same value, bit for bit.
std::string shortest_decimal(float value);
std::string shortest_decimal(double value);

}  // namespace stormsewer
