// The constants of the hydraulics, shared by the design and by the tool that
// computes the duct table.
#pragma once

namespace stormsewer {

inline constexpr float FLOW_FACTOR = 0.001f;       // l/s to m^3/s
inline constexpr float SPECIFIC_WEIGHT = 9810.0f;  // of water, N/m^3
// Exponents of the Gauckler-Strickler formula: RH^(2/3), and D^(8/3) in the
// conveyance ratio A RH^(2/3) / D^(8/3).
inline constexpr double TWO_THIRDS = 2.0 / 3.0;
inline constexpr double EIGHT_THIRDS = 8.0 / 3.0;

}  // namespace stormsewer
