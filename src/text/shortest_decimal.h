// Numbers written for other programs to read back: the shortest decimal that
// reads back as the same value, in the C locale whatever the user's.
#pragma once

#include <string>

namespace stormsewer {

// 0.85f gives "0.85", 1e-05f gives "1e-05"; read back as a single it is the
// same value, bit for bit.
std::string shortest_decimal(float value);
std::string shortest_decimal(double value);

enum class TrailingZeros { kept, dropped };

// A value to `decimals` places: 0.7 to 3 places gives "0.700", or "0.7" with
// the trailing zeros dropped. A negative value that rounds to zero is written
// as zero; one that is not finite as "nan", "inf" or "-inf".
std::string fixed_places(double value, int decimals, TrailingZeros zeros);

// A fixed count of decimals at most, trailing zeros dropped: 0.7 to 3
// decimals gives "0.7", 12.34567 gives "12.346", 1e5 gives "100000"; a
// negative value that rounds to zero gives "0", and one that is not finite
// "0" too, so that a reader of numbers always finds one.
std::string fixed_decimal(double value, int decimals);

}  // namespace stormsewer
