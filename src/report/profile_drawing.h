// The longitudinal profile of a designed system as plain geometry: first the
// panels in metres (distance along a branch, levels relative to its head),
// then the same laid out on a page in pixels. The SVG writer only writes
// these records, so every position and scale can be checked without it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "input/line_storage.h"

namespace stormsewer {

// One line of the system on its panel, in metres.
struct ProfilePipe {
    std::size_t line = 0;  // k, counted from 1
    std::string label;
    float diameter_m = 0;  // D, y/D and v as stored, for the caption
    float fill_ratio = 0;
    float speed_ms = 0;
    double start_m = 0;  // distance from the head of the panel
    double end_m = 0;
    double invert_start_m = 0;  // level relative to the invert at the head
    double invert_end_m = 0;
    double height_m = 0;       // D as drawn
    double water_depth_m = 0;  // y/D x D as drawn
};

enum class PanelKind {
    branch,  // an EXT line and the INT lines after it
    main,    // MAIN lines and lines of any other kind
};

struct ProfilePanel {
    PanelKind kind = PanelKind::branch;
    std::vector<ProfilePipe> pipes;  // in file order
};

// The panels of a system: one per branch, opened by each EXT line and joined
// by the INT lines that follow it (INT lines before any EXT line make a branch
// of their own), in the order of their first line; then one for the main
// lines, in file order, when there are any. Along each panel the invert falls
// by i x L over each line; where D grows the crowns are aligned, otherwise the
// inverts. A value that cannot be drawn (not finite, or below 0) is drawn as 0.
std::vector<ProfilePanel> profile_panels(const LineStorage& storage);

// ---- The page, in pixels (y grows downwards) ----

struct AxisTick {
    double position = 0;  // x for distances, y for levels
    std::string text;
};

struct PagePipe {
    std::size_t line = 0;
    std::string label;
    // Upright: the label, "D 0.700 m" and "v 1.000 m/s", one a line; turned:
    // the three on one line. Labels are shortened in the middle past a length.
    std::vector<std::string> caption_lines;
    double x_start = 0;
    double x_end = 0;
    double crown_start_y = 0;
    double crown_end_y = 0;
    double invert_start_y = 0;
    double invert_end_y = 0;
    double water_start_y = 0;
    double water_end_y = 0;
    double caption_x = 0;  // the caption's centre line, in the band
};

// One strip of a panel: a panel too long for the width of the page goes on
// in further rows, its distances running on.
struct PageRow {
    std::string heading;
    double heading_y = 0;
    double plot_left = 0;
    double plot_top = 0;
    double plot_width = 0;
    double plot_height = 0;
    std::string distance_title;
    double distance_title_y = 0;
    double tick_text_y = 0;
    std::vector<AxisTick> distance_ticks;
    std::vector<AxisTick> level_ticks;
    double band_top = 0;  // the captions hang below the plot, one per pipe
    double band_height = 0;
    // Upright captions where each finds room beside the next, otherwise
    // turned a quarter turn to read upwards.
    bool upright_captions = false;
    double pixels_per_metre_x = 0;  // the same for a whole panel
    double pixels_per_metre_y = 0;
    double exaggeration = 0;  // vertical over horizontal scale, the same for a whole panel
    std::vector<PagePipe> pipes;
};

struct ProfilePage {
    double width = 0;
    double height = 0;
    double margin = 0;                       // left end of the titles and headings
    std::array<std::string, 2> title_lines;  // shortened past a length
    std::array<double, 2> title_y{};         // baselines
    std::string scale_note;
    double legend_y = 0;
    std::vector<PageRow> rows;
};

// Text sizes the layout reckons with; the writer uses the same.
inline constexpr double CAPTION_FONT_PX = 11;
inline constexpr double CAPTION_CHAR_PX = 0.6 * CAPTION_FONT_PX;  // monospace advance
// Captions stand at least this far apart, centre to centre.
inline constexpr double CAPTION_PITCH_PX = 14;
inline constexpr double CAPTION_LINE_PX = 13;           // between the lines of an upright caption
inline constexpr std::size_t CAPTION_LABEL_LIMIT = 48;  // characters of a label shown
inline constexpr std::size_t TITLE_LIMIT = 120;

// The scales of a panel, the same for all its rows: the horizontal one fits
// the panel in the width, but no tighter than the captions need (the panel
// then goes on over further rows), and never so wide that a single line
// leaves the width. The vertical one is that times the exaggeration, the
// largest of the 1-2-5 series that keeps every row of the panel within a set
// height; the heading of each row states it.
ProfilePage lay_out_profile(const std::vector<ProfilePanel>& panels,
                            const std::array<std::string, 2>& title_lines);

}  // namespace stormsewer
