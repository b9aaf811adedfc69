// The ground along the lines: the levels file gives, for every line of the
// system in its order, the ground level at the line's upstream and downstream
// end. A CSV (RFC 4180, LF or CR LF line ends, a decimal point): the header
// line "label,ground_up_m,ground_down_m", then one row a line, whose label is
// the line's label (blanks at either end not counted).
#pragma once

#include <string_view>
#include <vector>

#include "input/line_storage.h"
#include "input/system_check.h"

namespace stormsewer {

inline constexpr std::string_view GROUND_LEVELS_HEADER = "label,ground_up_m,ground_down_m";

// The ground at the two ends of a line, in m on any datum.
struct GroundLevels {
    double up_m = 0;
    double down_m = 0;
};

struct GroundLevelsRead {
    std::vector<GroundLevels> levels;    // entry k - 1 for line k, when there is no problem
    std::vector<CheckProblem> problems;  // each at its line of the file, in order
};

// The bytes of a levels file, checked against the lines of the storage. A
// problem that puts the rows out of step with the lines (a bad header, a
// label that is not the line's, a row too many or too few) is the last one
// told: every later row would be judged against the wrong line.
GroundLevelsRead read_ground_levels(std::string_view bytes, const LineStorage& storage);

}  // namespace stormsewer
