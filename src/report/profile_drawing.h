// The longitudinal profile of a designed system as plain geometry: the panels
// follow the network (a panel chains two lines only where one flows into the
// other), first in metres, then laid out on a page in pixels. The page is
// planned first (its size and a few numbers a panel), then its rows are made
// one at a time, so that the drawing can be written as it is made and holds
// no text of a line longer than its row. The SVG writer only writes these
// records, so every position and scale can be checked without it.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "design/pipe_levels.h"
#include "hydrology/sewer_network.h"
#include "input/line_storage.h"

namespace stormsewer {

// What the drawing is made of: the designed lines, who flows into whom and,
// when the ground levels were given, the lines as laid (entry k - 1 for line
// k; null without them).
struct ProfileSource {
    const LineStorage& storage;
    const SewerNetwork& network;
    const std::vector<PipeLevels>* levels = nullptr;
};

// The source of a drawing.
ProfileSource profile_source(const LineStorage& storage, const SewerNetwork& network,
                             const std::vector<PipeLevels>* levels);

// ---- Panels, in metres ----

// The line that line k goes on from in its panel, 0 where k opens one: the
// line flowing into k when only one does; where several join, the one of
// k's own sort (a branch line, EXT or INT, or a main line, of any other
// kind), if one is among them.
std::size_t panel_predecessor(const ProfileSource& source, std::size_t k);
// The line that goes on from line k in its panel, 0 where the panel ends.
std::size_t panel_successor(const ProfileSource& source, std::size_t k);

// One line of the system on its panel, in metres. Without levels the levels
// are relative to the invert at the head of the panel: the invert falls by
// i x L over each line; where D grows the crowns are aligned, otherwise the
// inverts. With levels they are the elevations as laid. A length, D, y/D or
// i that cannot be drawn (not finite, or below 0) is drawn as 0, and so is a
// level that is not finite.
struct ProfilePipe {
    std::size_t line = 0;  // k, counted from 1
    double start_m = 0;    // distance from the head of the panel
    double end_m = 0;
    double invert_start_m = 0;
    double invert_end_m = 0;
    double height_m = 0;       // D as drawn
    double water_depth_m = 0;  // y/D x D as drawn
    // With levels only: the ground at both ends and the lowest invert of
    // every line that meets at the node of each end (the manhole's floor).
    double ground_start_m = 0;
    double ground_end_m = 0;
    double floor_start_m = 0;
    double floor_end_m = 0;
};

// The pipe of line k laid on after `previous`, the pipe before it in its
// panel (null at the head of the panel). Without levels, a floor is the
// invert at that end.
ProfilePipe profile_pipe(const ProfileSource& source, std::size_t k, const ProfilePipe* previous);

// The lines of each panel, in the order of their first line (every line
// once); for tests and tools: the drawing walks the panels without it.
std::vector<std::vector<std::size_t>> profile_panels(const ProfileSource& source);

// ---- The page, in pixels (y grows downwards) ----

struct AxisTick {
    double position = 0;  // x for distances, y for levels
    std::string text;
};

struct PagePipe {
    std::size_t line = 0;
    std::string label;
    // Upright: the label and one value a line; turned: the same in one line
    // (two with levels). Labels are shortened in the middle past a length.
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
    // The leader from the pipe down to its caption: straight down from the
    // middle of the pipe to the frame, then over to the caption.
    double leader_x = 0;
    double leader_top_y = 0;
};

// A manhole at a node, with levels: from the ground down to the lowest invert.
struct PageManhole {
    double x = 0;
    double top_y = 0;
    double bottom_y = 0;
};

struct GroundPoint {
    double x = 0;
    double y = 0;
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
    // The distances stand above the frame, so that the leaders going down to
    // the captions cross no text; their title at the left of their numbers.
    std::string distance_title;
    std::string level_title;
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
    double exaggeration = 0;  // vertical over horizontal scale
    std::vector<PagePipe> pipes;
    std::vector<GroundPoint> ground;  // with levels: the ground line, node by node
    std::vector<PageManhole> manholes;
};

enum class LegendMark { wall, water, ground, manhole, leader };

struct LegendItem {
    LegendMark mark = LegendMark::wall;
    double x = 0;  // the left end of the mark; its text follows it
    double y = 0;  // the text's baseline
    std::string text;
};

// A panel's scales, kept from the planning to the making of its rows: three
// numbers a panel (its first line's number and its two scales).
struct PanelPlan {
    std::size_t first_line = 0;
    double pixels_per_metre_x = 0;
    double exaggeration = 1;
};

struct ProfilePage {
    double width = 0;
    double height = 0;
    double margin = 0;                       // left end of the titles and headings
    std::array<std::string, 2> title_lines;  // shortened past a length
    std::array<double, 2> title_y{};         // baselines
    bool levels = false;
    std::string scale_note;
    std::vector<LegendItem> legend;  // on as many lines as the width needs
    double note_y = 0;               // the scale note, under the legend
    double first_row_top = 0;
    std::vector<PanelPlan> panels;
};

// Text sizes the layout reckons with; the writer uses the same.
inline constexpr double CAPTION_FONT_PX = 11;
inline constexpr double CAPTION_CHAR_PX = 0.6 * CAPTION_FONT_PX;  // monospace advance
// Captions stand at least this far apart, centre to centre.
inline constexpr double CAPTION_PITCH_PX = 14;
inline constexpr double CAPTION_LINE_PX = 13;           // between the lines of a caption
inline constexpr std::size_t CAPTION_LABEL_LIMIT = 48;  // characters of a label shown
inline constexpr std::size_t TITLE_LIMIT = 120;
inline constexpr double MANHOLE_WIDTH_PX = 6;
inline constexpr double LEGEND_CHAR_PX = 0.6 * 12;  // sans-serif of 12 px, generously
inline constexpr double LEGEND_SWATCH_PX = 26;

// The scales of a panel, the same for all its rows: the horizontal one fits
// the panel in the width, but no tighter than the captions need (the panel
// then goes on over further rows), and never so wide that a single line
// leaves the width. The vertical one is that times the exaggeration, the
// largest of the 1-2-5 series that keeps every row within a set height: one
// for each panel without levels, one for the whole drawing with them. The
// page is as wide and as high as all it holds.
ProfilePage plan_profile(const ProfileSource& source,
                         const std::array<std::string, 2>& title_lines);

// The rows of a planned page, made one at a time in order.
class ProfileRows {
public:
    ProfileRows(const ProfileSource& source, const ProfilePage& page);
    ~ProfileRows();
    ProfileRows(const ProfileRows&) = delete;
    ProfileRows& operator=(const ProfileRows&) = delete;
    // The next row into `row`; false after the last.
    bool next(PageRow& row);

private:
    class Walk;  // along the panel being laid out
    const ProfileSource& source_;
    const ProfilePage& page_;
    std::size_t panel_ = 0;
    std::unique_ptr<Walk> walk_;
    std::size_t row_in_panel_ = 0;
    double top_ = 0;
};

}  // namespace stormsewer
