// The profile drawing written as SVG: a self-contained, well-formed document
// (no script, no external reference, generic font families only).
#pragma once

#include <string>
#include <string_view>

#include "report/profile_drawing.h"

namespace stormsewer {

// Each row of a panel is a <g class="row">, drawn to one vertical scale.
// Every pipe is one <g> carrying data-line="<label>"; inside it the wall
// polygon (crown start, crown end, invert end, invert start), the water
// polygon, the caption's leader and the caption.
std::string profile_svg(const ProfilePage& page);

// Text for XML character data and attribute values: & < > " ' as references;
// a byte that is not part of valid UTF-8 is taken as Latin-1, and a control
// character, which XML cannot hold, becomes U+FFFD.
std::string xml_escaped(std::string_view text);

}  // namespace stormsewer
