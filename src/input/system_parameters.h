// The system description of input_system.dat: its parameters, and the
// values derived from them alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "text/field_reader.h"
#include "text/input_channel.h"
#include "text/text_channel.h"

namespace stormsewer {

inline constexpr const char* SYSTEM_FILE_NAME = "input_system.dat";
inline constexpr const char* SYSTEM_FILE_PATH = "./input_system.dat";

struct SystemParameters {
    std::array<std::string, 2> title_lines;  // lines 1 and 2, as read
    float ks = 0;                            // KS, Gauckler-Strickler roughness, m^(1/3)/s
    float a = 0;                             // a of the IFD curve, mm hour^-n
    float n = 0;                             // n of the IFD curve, as read
    float variability = 0;                   // exactly 1 turns n into n' = 4n/3
    float v0 = 0;                            // first specific storage volume, m^3/ha
    double tolerance = 0;                    // MIN of the storage iteration
    float line_count = 0;                    // N
    float n_eff = 0;                         // n'
    double eps = 0;
};

// Reads lines 1 to 10 of the open system file, echoing the "DATA FOR THE
// SYSTEM" block on the console. The file stays open after line 10.
void read_system_parameters(InputChannel& file, InputSource& source, TextChannel& console,
                            SystemParameters& parameters);

// n' and eps; writes n' on a line of its own.
void derive_parameters(SystemParameters& parameters, TextChannel& console);

// True when N is a whole number of at least 1 (finite).
bool line_count_is_valid(float line_count);

// A valid N as the number of records to read. A single holds whole numbers
// far beyond any 64-bit count (up to 3.4e38); those are held to the largest
// count, which no file reaches: its records run out first.
std::uint64_t records_to_read(float line_count);

}  // namespace stormsewer
