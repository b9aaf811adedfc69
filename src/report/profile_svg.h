// The profile drawing written as SVG: a self-contained, well-formed document
// (no script, no external reference, generic font families only).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "report/profile_drawing.h"

namespace stormsewer {

// Each row of a panel is a <g class="row">, drawn to one vertical scale.
// With levels it holds the ground line (class "ground") and a manhole
// (class "manhole") at every node. Every pipe is one <g> carrying
// data-line="<label>"; inside it the water polygon, the wall polygon (crown
// start, crown end, invert end, invert start), the caption's leader and the
// caption. The document is handed to `write` in pieces, each row as it is
// made, so that no more than a row is held.
void write_profile_svg(const ProfileSource& source, const ProfilePage& page,
                       const std::function<void(std::string_view)>& write);
// The same whole, in one string.
std::string profile_svg(const ProfileSource& source, const ProfilePage& page);

// Text for XML character data and attribute values: & < > " ' as references;
// a byte that is not part of valid UTF-8 is taken as Latin-1, and a control
// character, which XML cannot hold, becomes U+FFFD.
std::string xml_escaped(std::string_view text);

}  // namespace stormsewer
