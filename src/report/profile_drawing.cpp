#include "report/profile_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/shortest_decimal.h"

namespace stormsewer {

namespace {

// ---- Panels in metres ----

// A stored value as drawn: what is not finite or lies below 0 has no extent.
double drawable(float value) {
    return std::isfinite(value) && value > 0 ? static_cast<double>(value) : 0.0;
}

// A branch line (EXT or INT) or a main line (any other kind).
bool is_branch_line(const LineStorage& storage, std::size_t k) {
    const std::int16_t kind = storage.record(k).kind;
    return kind == EXT || kind == INT;
}

// ---- Page layout ----

constexpr double MARGIN = 20;
constexpr double LEFT_AXIS = 80;  // level tick texts, the level axis title, the distance title
constexpr double PLOT_WIDTH = 1000;
constexpr double RIGHT_MARGIN = 30;
constexpr double TITLE_FONT_PX = 18;
constexpr double TITLE_CHAR_PX = 0.6 * TITLE_FONT_PX;  // a generous sans-serif advance
constexpr double SUBTITLE_CHAR_PX = 0.6 * 14;
constexpr double TITLE_Y = 32;
constexpr double SUBTITLE_Y = 54;
constexpr double LEGEND_Y = 80;
constexpr double LEGEND_TEXT_GAP = 6;   // between a mark and its text
constexpr double LEGEND_ITEM_GAP = 28;  // between one item's text and the next mark
constexpr double LEGEND_LEFT = MARGIN + 20;
constexpr double LEGEND_LINE_PX = 18;
constexpr double NOTE_OFFSET = 20;  // the scale note below the legend
constexpr double FIRST_ROW_TOP = 112;

constexpr double HEADING_OFFSET = 14;         // heading baseline below the row top
constexpr double HEADING_CHAR_PX = 0.6 * 13;  // bold sans-serif of 13 px, generously
constexpr double TICK_TEXT_OFFSET = 32;       // distance numbers, above the frame
constexpr double PLOT_OFFSET = 40;            // plot frame below the row top
constexpr double PLOT_PADDING = 8;            // between the drawing and the frame
constexpr double MIN_PLOT_HEIGHT = 80;        // room for the level axis title
constexpr double MAX_DRAWING_HEIGHT = 200;    // the tallest row's levels, at most
constexpr double BAND_OFFSET = 18;            // caption band below the plot frame
constexpr double BAND_PADDING = 6;
constexpr double ROW_GAP = 22;
constexpr double DISTANCE_TICK_SPACING = 90;  // px between distance ticks, at least
constexpr double LEVEL_TICK_SPACING = 24;

constexpr double MIN_EXAGGERATION = 1e-3;
constexpr double MAX_EXAGGERATION = 1e4;
constexpr double FIT_TOLERANCE = 1e-9;
// A drop is told where it shows in the caption's two decimals.
constexpr double SHOWN_DROP_M = 0.005;

constexpr const char* DISTANCE_TITLE = "distance [m]";
constexpr const char* LEVEL_TITLE = "level [m]";
constexpr const char* ELEVATION_TITLE = "elevation [m]";
constexpr const char* ELLIPSIS = "\xE2\x80\xA6";   // U+2026
constexpr const char* TIMES = "\xC3\x97";          // U+00D7
constexpr const char* PER_MILLE = "\xE2\x80\xB0";  // U+2030
constexpr const char* ARROW = "\xE2\x86\x92";      // U+2192

// Characters of a UTF-8 text (bytes that do not continue a sequence); near
// enough for the width of other encodings too.
std::size_t character_count(const std::string& text) {
    std::size_t count = 0;
    for (const char byte : text) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    }
    return count;
}

// The text cut to `limit` characters, the last one an ellipsis, never in the
// middle of a character.
std::string shortened(const std::string& text, std::size_t limit) {
    if (character_count(text) <= limit) return text;
    std::size_t kept = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) {
            if (kept == limit - 1) break;
            ++kept;
        }
        ++end;
    }
    return text.substr(0, end) + ELLIPSIS;
}

// Where the character numbered `index` (from 0) begins; the text's size for
// the character after the last.
std::size_t character_start(const std::string& text, std::size_t index) {
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (seen == index) return at;
        ++seen;
    }
    return text.size();
}

// A label cut to `limit` characters with an ellipsis in the middle: the lines
// of a system mostly differ at the end of their labels (a name and a number),
// so both ends are kept.
std::string shortened_label(const std::string& label) {
    const std::size_t count = character_count(label);
    if (count <= CAPTION_LABEL_LIMIT) return label;
    const std::size_t head = (CAPTION_LABEL_LIMIT - 1) / 2;
    const std::size_t tail = CAPTION_LABEL_LIMIT - 1 - head;
    return label.substr(0, character_start(label, head)) + ELLIPSIS +
           label.substr(character_start(label, count - tail));
}

std::string level_pair(const char* name, double up, double down) {
    return std::string(name) + " " + fixed_places(up, 2, TrailingZeros::kept) + " " + ARROW + " " +
           fixed_places(down, 2, TrailingZeros::kept);
}

// The caption of a line, one value a line: the label, D, i, Q, v and y/D;
// with levels also L, and ground, invert and cover at both ends, and the
// drop where there is one. `group_end` is where the first group of values
// ends (the label and the design values), for the turned caption.
struct CaptionText {
    std::vector<std::string> lines;
    std::size_t group_end = 0;
};

CaptionText caption_text(const ProfileSource& source, std::size_t k) {
    const LineRecord& record = source.storage.record(k);
    const LineResult& result = source.storage.result(k);
    CaptionText caption;
    caption.lines.push_back(shortened_label(record.label));
    if (source.levels) {
        caption.lines.push_back("L " + fixed_places(record.length_m, 2, TrailingZeros::dropped) +
                                " m");
    }
    caption.lines.push_back("D " + fixed_places(result.diameter_m, 3, TrailingZeros::kept) + " m");
    caption.lines.push_back(
        "i " + fixed_places(static_cast<double>(result.slope) * 1000, 3, TrailingZeros::kept) +
        " " + PER_MILLE);
    caption.lines.push_back("Q " + fixed_places(result.flow_ls, 1, TrailingZeros::kept) + " l/s");
    caption.lines.push_back("v " + fixed_places(result.speed_ms, 3, TrailingZeros::kept) + " m/s");
    caption.lines.push_back("y/D " + fixed_places(result.fill_ratio, 2, TrailingZeros::kept));
    caption.group_end = caption.lines.size();
    if (source.levels) {
        const PipeLevels& laid = (*source.levels)[k - 1];
        caption.lines.push_back(level_pair("ground", laid.ground_up_m, laid.ground_down_m));
        caption.lines.push_back(level_pair("invert", laid.invert_up_m, laid.invert_down_m));
        caption.lines.push_back(level_pair("cover ", laid.cover_up_m, laid.cover_down_m));
        if (laid.drop_m >= SHOWN_DROP_M) {
            caption.lines.push_back("drop " + fixed_places(laid.drop_m, 2, TrailingZeros::kept) +
                                    " m");
        }
    }
    return caption;
}

// Turned, the values of each group stand on one line: one line without
// levels, two with them.
std::size_t turned_line_count(const ProfileSource& source) { return source.levels ? 2 : 1; }

std::vector<std::string> turned_caption(const CaptionText& caption) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < caption.lines.size(); ++i) {
        if (i == 0 || i == caption.group_end) {
            lines.push_back(caption.lines[i]);
        } else {
            lines.back() += "  " + caption.lines[i];
        }
    }
    return lines;
}

double turned_pitch(const ProfileSource& source) {
    return CAPTION_PITCH_PX + static_cast<double>(turned_line_count(source) - 1) * CAPTION_LINE_PX;
}

std::size_t widest_line(const std::vector<std::string>& lines) {
    std::size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, character_count(line));
    return widest;
}

// Caption centres: each at the middle of its pipe, pushed right of the one
// before by `pitch` where they would touch (and kept `pitch`/2 from the left
// end), then, where the last would pass `pitch`/2 before the right end,
// pushed back left the same way. `middles` are in pixels from the row's left
// end; the result may still start before `pitch`/2 when they cannot all fit.
std::vector<double> caption_positions(const std::vector<double>& middles, double pitch) {
    std::vector<double> positions;
    double previous = -std::numeric_limits<double>::infinity();
    for (const double middle : middles) {
        previous = std::max({middle, previous + pitch, pitch / 2});
        positions.push_back(previous);
    }
    double next = std::numeric_limits<double>::infinity();
    for (auto position = positions.rbegin(); position != positions.rend(); ++position) {
        *position = std::min({*position, next - pitch, PLOT_WIDTH - pitch / 2});
        next = *position;
    }
    return positions;
}

// 1, 2 or 5 times a power of ten: the largest not above `limit`, or the
// smallest not below it.
double series_below(double limit) {
    const double power = std::pow(10.0, std::floor(std::log10(limit)));
    for (const double step : {5.0, 2.0, 1.0}) {
        if (step * power <= limit * (1 + FIT_TOLERANCE)) return step * power;
    }
    return power;
}
double series_above(double limit) {
    const double power = std::pow(10.0, std::floor(std::log10(limit)));
    for (const double step : {1.0, 2.0, 5.0, 10.0}) {
        if (step * power >= limit * (1 - FIT_TOLERANCE)) return step * power;
    }
    return 10 * power;
}

int decimals_of(double step) {
    return std::max(0, static_cast<int>(-std::floor(std::log10(step) + FIT_TOLERANCE)));
}

// Ticks at the multiples of a round step between `low` and `high`, at most
// about `count` of them; `place` gives the pixel position of a value.
template <typename Place>
std::vector<AxisTick> ticks(double low, double high, double count, Place place) {
    std::vector<AxisTick> found;
    if (!(high > low)) {
        found.push_back({place(low), fixed_places(low, 2, TrailingZeros::dropped)});
        return found;
    }
    const double step = series_above((high - low) / std::max(1.0, count));
    const int decimals = decimals_of(step);
    for (double index = std::ceil(low / step - FIT_TOLERANCE);
         index * step <= high + step * FIT_TOLERANCE; index += 1) {
        const double value = index * step;
        found.push_back({place(value), fixed_places(value, decimals, TrailingZeros::kept)});
    }
    return found;
}

struct LevelRange {
    double top = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
};

void widen(LevelRange& range, const ProfilePipe& pipe, bool levels) {
    range.top = std::max(
        {range.top, pipe.invert_start_m + pipe.height_m, pipe.invert_end_m + pipe.height_m});
    range.bottom = std::min({range.bottom, pipe.invert_start_m, pipe.invert_end_m});
    if (levels) {
        range.top = std::max({range.top, pipe.ground_start_m, pipe.ground_end_m});
        range.bottom = std::min({range.bottom, pipe.floor_start_m, pipe.floor_end_m});
    }
}

// What stands of a level that cannot be drawn: nothing, at 0.
double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

// The pipes of one row and where their turned captions stand, in pixels from
// the row's left end.
struct RowPipes {
    std::vector<ProfilePipe> pipes;
    std::vector<double> caption_x;
    LevelRange range;
};

// Walks the panels of a page row by row: a pipe goes on the row while it ends
// within the width and its caption, pushed right of the one before by the
// pitch where they would touch, still fits; otherwise the next row starts
// with it. The planning and the making of the rows walk the same way.
class RowWalk {
public:
    RowWalk(const ProfileSource& source, std::size_t first_line, double scale_x)
        : source_(source), scale_x_(scale_x), next_(first_line) {}

    bool next(RowPipes& row) {
        row.pipes.clear();
        row.caption_x.clear();
        row.range = LevelRange{};
        if (next_ == 0) return false;
        const double pitch = turned_pitch(source_);
        double previous_caption = -std::numeric_limits<double>::infinity();
        double row_start = 0;
        while (next_ != 0) {
            ProfilePipe pipe = pending_
                                   ? pending_pipe_
                                   : profile_pipe(source_, next_, has_last_ ? &last_ : nullptr);
            pending_ = false;
            if (row.pipes.empty()) row_start = pipe.start_m;
            const double end = (pipe.end_m - row_start) * scale_x_;
            const double middle = ((pipe.start_m + pipe.end_m) / 2 - row_start) * scale_x_;
            // The first rule of caption_positions, one caption at a time.
            const double caption = std::max({middle, previous_caption + pitch, pitch / 2});
            const bool fits =
                end <= PLOT_WIDTH * (1 + FIT_TOLERANCE) && caption <= PLOT_WIDTH - pitch / 2;
            if (!fits && !row.pipes.empty()) {
                pending_pipe_ = pipe;
                pending_ = true;
                return true;
            }
            row.caption_x.push_back(caption);
            previous_caption = caption;
            widen(row.range, pipe, source_.levels != nullptr);
            last_ = pipe;
            has_last_ = true;
            next_ = panel_successor(source_, pipe.line);
            row.pipes.push_back(pipe);
        }
        return true;
    }

private:
    const ProfileSource& source_;
    double scale_x_;
    std::size_t next_;
    ProfilePipe last_{};
    bool has_last_ = false;
    ProfilePipe pending_pipe_{};
    bool pending_ = false;
};

// Pixels per metre along the distance of a panel: the panel fits the width,
// but a typical line of it gets at least a caption's pitch (a longer panel
// goes on over further rows), and no single line is longer than the width.
// `lengths` are those of its lines as drawn.
double horizontal_scale(std::vector<double>& lengths, double panel_length, double pitch) {
    double longest_line = 0;
    for (const double length : lengths) longest_line = std::max(longest_line, length);
    std::erase(lengths, 0.0);
    if (lengths.empty()) return 1;  // every line of length 0: any scale will do
    std::nth_element(lengths.begin(),
                     lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2),
                     lengths.end());
    const double median = lengths[lengths.size() / 2];
    const double scale = std::max(PLOT_WIDTH / panel_length, pitch / median);
    return std::min(scale, PLOT_WIDTH / longest_line);
}

std::string label_of(const ProfileSource& source, std::size_t k) {
    return shortened_label(source.storage.record(k).label);
}

// What a panel's headings tell of it, found by walking it.
struct PanelExtent {
    std::size_t first_line = 0;
    std::size_t last_line = 0;
    std::size_t lines = 0;
    double length_m = 0;
};

// The extent of the panel opened by line `first`; the length of each of its
// lines as drawn into `lengths`, when given.
PanelExtent panel_extent(const ProfileSource& source, std::size_t first,
                         std::vector<double>* lengths) {
    PanelExtent extent;
    extent.first_line = first;
    ProfilePipe pipe = profile_pipe(source, first, nullptr);
    for (std::size_t j = first;;) {
        if (lengths) lengths->push_back(pipe.end_m - pipe.start_m);
        ++extent.lines;
        extent.last_line = j;
        extent.length_m = pipe.end_m;
        j = panel_successor(source, j);
        if (j == 0) return extent;
        pipe = profile_pipe(source, j, &pipe);
    }
}

std::string heading_of(const ProfileSource& source, const PanelPlan& panel,
                       const PanelExtent& extent, const RowPipes& row, std::size_t row_in_panel) {
    std::string heading = label_of(source, extent.first_line);
    if (extent.last_line != extent.first_line) {
        heading += " to " + label_of(source, extent.last_line);
    }
    heading += ": " + std::to_string(extent.lines) + (extent.lines == 1 ? " line, " : " lines, ") +
               fixed_places(extent.length_m, 2, TrailingZeros::dropped) + " m, ";
    const std::size_t into = source.network.downstream(extent.last_line);
    heading += into == 0 ? "to an outfall" : "into " + label_of(source, into);
    const std::size_t first = row.pipes.front().line;
    const std::size_t last = row.pipes.back().line;
    if (first != extent.first_line || last != extent.last_line) {
        heading += " (" + label_of(source, first) + " to " + label_of(source, last) +
                   (row_in_panel > 0 ? ", continued)" : ")");
    }
    return heading + ", vertical scale exaggerated " +
           fixed_places(panel.exaggeration, 3, TrailingZeros::dropped) + TIMES;
}

PageRow lay_out_row(const ProfileSource& source, const PanelPlan& panel, const PanelExtent& extent,
                    const RowPipes& plan, std::size_t row_in_panel, double top) {
    const bool levels = source.levels != nullptr;
    const double scale_x = panel.pixels_per_metre_x;
    const double exaggeration = panel.exaggeration;
    const double scale_y = scale_x * exaggeration;
    PageRow row;
    row.heading = heading_of(source, panel, extent, plan, row_in_panel);
    row.pixels_per_metre_x = scale_x;
    row.pixels_per_metre_y = scale_y;
    row.exaggeration = exaggeration;
    row.heading_y = top + HEADING_OFFSET;
    row.tick_text_y = top + TICK_TEXT_OFFSET;
    row.plot_left = MARGIN + LEFT_AXIS;
    row.plot_top = top + PLOT_OFFSET;
    row.plot_width = PLOT_WIDTH;
    const double range_top = finite_or_zero(plan.range.top);
    const double range_bottom = finite_or_zero(plan.range.bottom);
    const double drawing = (range_top - range_bottom) * scale_y;
    row.plot_height = std::max(MIN_PLOT_HEIGHT, drawing + 2 * PLOT_PADDING);
    const double offset = (row.plot_height - drawing) / 2;
    const double plot_bottom = row.plot_top + row.plot_height;

    const std::vector<ProfilePipe>& pipes = plan.pipes;
    const double row_start = pipes.front().start_m;
    const double row_end = row_start + PLOT_WIDTH / scale_x;
    const auto x_of = [&](double distance) {
        return row.plot_left + (distance - row_start) * scale_x;
    };
    const auto y_of = [&](double level) {
        return row.plot_top + offset + (range_top - level) * scale_y;
    };

    // Upright captions when every one finds its room beside the next.
    std::vector<CaptionText> captions;
    std::vector<double> middles;
    std::size_t upright_width = 0;
    std::size_t upright_lines = 0;
    for (const ProfilePipe& pipe : pipes) {
        captions.push_back(caption_text(source, pipe.line));
        middles.push_back(((pipe.start_m + pipe.end_m) / 2 - row_start) * scale_x);
        upright_width = std::max(upright_width, widest_line(captions.back().lines));
        upright_lines = std::max(upright_lines, captions.back().lines.size());
    }
    const double upright_pitch =
        static_cast<double>(upright_width) * CAPTION_CHAR_PX + CAPTION_PITCH_PX;
    const std::vector<double> upright_x = caption_positions(middles, upright_pitch);
    row.upright_captions = upright_x.front() >= upright_pitch / 2 - FIT_TOLERANCE;
    const std::vector<double>& caption_x = row.upright_captions ? upright_x : plan.caption_x;

    std::size_t caption_length = 0;
    for (std::size_t j = 0; j < pipes.size(); ++j) {
        const ProfilePipe& pipe = pipes[j];
        PagePipe page;
        page.line = pipe.line;
        page.label = source.storage.record(pipe.line).label;
        page.caption_lines =
            row.upright_captions ? std::move(captions[j].lines) : turned_caption(captions[j]);
        caption_length = std::max(caption_length, widest_line(page.caption_lines));
        page.x_start = x_of(pipe.start_m);
        page.x_end = x_of(pipe.end_m);
        page.invert_start_y = y_of(pipe.invert_start_m);
        page.invert_end_y = y_of(pipe.invert_end_m);
        page.crown_start_y = y_of(pipe.invert_start_m + pipe.height_m);
        page.crown_end_y = y_of(pipe.invert_end_m + pipe.height_m);
        page.water_start_y = y_of(pipe.invert_start_m + pipe.water_depth_m);
        page.water_end_y = y_of(pipe.invert_end_m + pipe.water_depth_m);
        page.caption_x = row.plot_left + caption_x[j];
        page.leader_x = (page.x_start + page.x_end) / 2;
        page.leader_top_y = (page.invert_start_y + page.invert_end_y) / 2 + 2;
        row.pipes.push_back(std::move(page));

        if (levels) {
            if (j == 0) {
                row.ground.push_back({x_of(pipe.start_m), y_of(pipe.ground_start_m)});
                row.manholes.push_back(
                    {x_of(pipe.start_m), y_of(pipe.ground_start_m), y_of(pipe.floor_start_m)});
            }
            row.ground.push_back({x_of(pipe.end_m), y_of(pipe.ground_end_m)});
            // A node between two pipes of the row: its manhole reaches the
            // higher of the two grounds given there.
            double ground_top = pipe.ground_end_m;
            if (j + 1 < pipes.size()) {
                ground_top = std::max(ground_top, pipes[j + 1].ground_start_m);
                row.ground.push_back({x_of(pipe.end_m), y_of(pipes[j + 1].ground_start_m)});
            }
            row.manholes.push_back({x_of(pipe.end_m), y_of(ground_top), y_of(pipe.floor_end_m)});
        }
    }

    row.distance_title = DISTANCE_TITLE;
    row.level_title = levels ? ELEVATION_TITLE : LEVEL_TITLE;
    row.distance_ticks = ticks(row_start, row_end, PLOT_WIDTH / DISTANCE_TICK_SPACING, x_of);
    const double visible_top = range_top + offset / scale_y;
    const double visible_bottom = range_top - (row.plot_height - offset) / scale_y;
    row.level_ticks =
        ticks(visible_bottom, visible_top, row.plot_height / LEVEL_TICK_SPACING, y_of);

    row.band_top = plot_bottom + BAND_OFFSET;
    row.band_height = row.upright_captions
                          ? static_cast<double>(upright_lines) * CAPTION_LINE_PX + BAND_PADDING
                          : static_cast<double>(caption_length) * CAPTION_CHAR_PX + BAND_PADDING;
    return row;
}

// The marks of the legend, one after the other on its line.
std::vector<LegendItem> legend_items(bool levels) {
    std::vector<LegendItem> items = {
        {LegendMark::wall, 0, 0, "pipe from invert to crown, D to the vertical scale"},
        {LegendMark::water, 0, 0, "water at y/D"},
    };
    if (levels) {
        items.push_back({LegendMark::ground, 0, 0, "ground"});
        items.push_back({LegendMark::manhole, 0, 0, "manhole, ground to lowest invert"});
    }
    items.push_back({LegendMark::leader, 0, 0,
                     levels ? "caption below each pipe: label, L, D, i, Q, v, y/D; ground, "
                              "invert and cover at both ends, a drop"
                            : "caption below each pipe: label, D, i, Q, v, y/D"});
    double x = LEGEND_LEFT;
    double y = LEGEND_Y;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double width = LEGEND_SWATCH_PX + LEGEND_TEXT_GAP +
                             static_cast<double>(character_count(items[i].text)) * LEGEND_CHAR_PX;
        if (i > 0 && x + width > MARGIN + LEFT_AXIS + PLOT_WIDTH) {
            x = LEGEND_LEFT;
            y += LEGEND_LINE_PX;
        }
        items[i].x = x;
        items[i].y = y;
        x += width + LEGEND_ITEM_GAP;
    }
    return items;
}

}  // namespace

ProfileSource profile_source(const LineStorage& storage, const SewerNetwork& network,
                             const std::vector<PipeLevels>* levels) {
    return ProfileSource{storage, network, levels};
}

std::size_t panel_predecessor(const ProfileSource& source, std::size_t k) {
    const auto inflows = source.network.upstream(k);
    if (inflows.size() == 1) return inflows.front();
    const bool branch = is_branch_line(source.storage, k);
    for (const std::size_t j : inflows) {
        if (is_branch_line(source.storage, j) == branch) return j;
    }
    return 0;
}

std::size_t panel_successor(const ProfileSource& source, std::size_t k) {
    const std::size_t into = source.network.downstream(k);
    if (into == 0) return 0;
    // Where lines join, only one of k's sort can go on (checked only then,
    // so that a junction of many lines costs its inflows once).
    if (source.network.upstream(into).size() > 1 &&
        is_branch_line(source.storage, k) != is_branch_line(source.storage, into)) {
        return 0;
    }
    return panel_predecessor(source, into) == k ? into : 0;
}

ProfilePipe profile_pipe(const ProfileSource& source, std::size_t k, const ProfilePipe* previous) {
    const LineRecord& record = source.storage.record(k);
    const LineResult& result = source.storage.result(k);
    ProfilePipe pipe;
    pipe.line = k;
    pipe.height_m = drawable(result.diameter_m);
    pipe.water_depth_m = std::min(drawable(result.fill_ratio), 1.0) * pipe.height_m;
    const double length = drawable(record.length_m);
    pipe.start_m = previous ? previous->end_m : 0;
    pipe.end_m = pipe.start_m + length;
    if (source.levels) {
        const PipeLevels& laid = (*source.levels)[k - 1];
        pipe.invert_start_m = finite_or_zero(laid.invert_up_m);
        pipe.invert_end_m = finite_or_zero(laid.invert_down_m);
        pipe.ground_start_m = finite_or_zero(laid.ground_up_m);
        pipe.ground_end_m = finite_or_zero(laid.ground_down_m);
        pipe.floor_start_m = finite_or_zero(laid.floor_up_m);
        const std::size_t into = source.network.downstream(k);
        pipe.floor_end_m =
            into == 0 ? pipe.invert_end_m : finite_or_zero((*source.levels)[into - 1].floor_up_m);
        return pipe;
    }
    // Where D grows the crowns line up (the invert drops by the growth),
    // otherwise the inverts do; the invert then falls by i x L.
    double invert = 0;
    if (previous) {
        invert = previous->invert_end_m;
        if (pipe.height_m > previous->height_m) invert -= pipe.height_m - previous->height_m;
    }
    pipe.invert_start_m = invert;
    pipe.invert_end_m = invert - drawable(result.slope) * length;
    pipe.floor_start_m = pipe.invert_start_m;
    pipe.floor_end_m = pipe.invert_end_m;
    return pipe;
}

std::vector<std::vector<std::size_t>> profile_panels(const ProfileSource& source) {
    std::vector<std::vector<std::size_t>> panels;
    for (std::size_t k = 1; k <= source.storage.size(); ++k) {
        if (panel_predecessor(source, k) != 0) continue;
        panels.emplace_back();
        for (std::size_t j = k; j != 0; j = panel_successor(source, j)) panels.back().push_back(j);
    }
    return panels;
}

ProfilePage plan_profile(const ProfileSource& source,
                         const std::array<std::string, 2>& title_lines) {
    ProfilePage page;
    page.title_lines = {shortened(title_lines[0], TITLE_LIMIT),
                        shortened(title_lines[1], TITLE_LIMIT)};
    page.margin = MARGIN;
    page.title_y = {TITLE_Y, SUBTITLE_Y};
    page.levels = source.levels != nullptr;
    page.legend = legend_items(page.levels);
    page.note_y = page.legend.back().y + NOTE_OFFSET;
    page.first_row_top = FIRST_ROW_TOP + (page.legend.back().y - LEGEND_Y);

    // The scales of each panel; its rows' heights give its exaggeration.
    const double pitch = turned_pitch(source);
    double tallest_drawing = 0;  // over every row, in pixels at an exaggeration of 1
    std::vector<double> lengths;
    RowPipes row;
    std::size_t panel_count = 0;
    for (std::size_t k = 1; k <= source.storage.size(); ++k) {
        if (panel_predecessor(source, k) == 0) ++panel_count;
    }
    page.panels.reserve(panel_count);
    for (std::size_t k = 1; k <= source.storage.size(); ++k) {
        if (panel_predecessor(source, k) != 0) continue;
        PanelPlan panel;
        panel.first_line = k;
        lengths.clear();
        const PanelExtent extent = panel_extent(source, k, &lengths);
        panel.pixels_per_metre_x = horizontal_scale(lengths, extent.length_m, pitch);
        double tallest = 0;
        RowWalk walk(source, k, panel.pixels_per_metre_x);
        while (walk.next(row)) {
            const double height = finite_or_zero(row.range.top) - finite_or_zero(row.range.bottom);
            tallest = std::max(tallest, height * panel.pixels_per_metre_x);
        }
        if (tallest > 0) {
            panel.exaggeration = std::clamp(series_below(MAX_DRAWING_HEIGHT / tallest),
                                            MIN_EXAGGERATION, MAX_EXAGGERATION);
        }
        tallest_drawing = std::max(tallest_drawing, tallest);
        page.panels.push_back(panel);
    }
    lengths = {};
    // On one datum, one exaggeration: that of the tallest row of all.
    if (page.levels && tallest_drawing > 0) {
        const double exaggeration = std::clamp(series_below(MAX_DRAWING_HEIGHT / tallest_drawing),
                                               MIN_EXAGGERATION, MAX_EXAGGERATION);
        for (PanelPlan& panel : page.panels) panel.exaggeration = exaggeration;
    }

    if (page.levels) {
        const double exaggeration = page.panels.empty() ? 1 : page.panels.front().exaggeration;
        page.scale_note =
            "Elevations in m as laid on the ground levels given, every panel on that "
            "datum and exaggerated " +
            fixed_places(exaggeration, 3, TrailingZeros::dropped) + TIMES +
            "; pipes at their inverts, crowns aligned where the ground allows";
    } else {
        page.scale_note =
            "Each panel to its own scales: levels in m relative to the invert at its head, the "
            "vertical scale exaggerated as its heading states; crowns aligned where D grows";
    }

    // The page is as wide as its widest text line and as high as its rows,
    // so that nothing is cut off: the rows are laid out once to measure them.
    double widest = MARGIN + LEFT_AXIS + PLOT_WIDTH + RIGHT_MARGIN;
    widest =
        std::max(widest, 2 * MARGIN + static_cast<double>(character_count(page.title_lines[0])) *
                                          TITLE_CHAR_PX);
    widest =
        std::max(widest, 2 * MARGIN + static_cast<double>(character_count(page.title_lines[1])) *
                                          SUBTITLE_CHAR_PX);
    widest = std::max(widest,
                      LEGEND_LEFT + MARGIN +
                          static_cast<double>(character_count(page.scale_note)) * LEGEND_CHAR_PX);
    for (const LegendItem& item : page.legend) {
        widest = std::max(
            widest, item.x + LEGEND_SWATCH_PX + LEGEND_TEXT_GAP +
                        static_cast<double>(character_count(item.text)) * LEGEND_CHAR_PX + MARGIN);
    }
    double bottom = page.first_row_top;
    ProfileRows rows(source, page);
    PageRow laid;
    while (rows.next(laid)) {
        widest = std::max(widest, 2 * MARGIN + static_cast<double>(character_count(laid.heading)) *
                                                   HEADING_CHAR_PX);
        bottom = laid.band_top + laid.band_height;
    }
    page.width = std::ceil(widest);
    page.height = std::ceil(bottom + MARGIN);
    return page;
}

class ProfileRows::Walk {
public:
    Walk(const ProfileSource& source, const PanelPlan& panel)
        : rows(source, panel.first_line, panel.pixels_per_metre_x),
          extent(panel_extent(source, panel.first_line, nullptr)) {}
    RowWalk rows;
    PanelExtent extent;
};

ProfileRows::ProfileRows(const ProfileSource& source, const ProfilePage& page)
    : source_(source), page_(page), top_(page.first_row_top) {}

ProfileRows::~ProfileRows() = default;

bool ProfileRows::next(PageRow& row) {
    RowPipes pipes;
    while (panel_ < page_.panels.size()) {
        const PanelPlan& panel = page_.panels[panel_];
        if (!walk_) {
            walk_ = std::make_unique<Walk>(source_, panel);
            row_in_panel_ = 0;
        }
        if (walk_->rows.next(pipes)) {
            row = lay_out_row(source_, panel, walk_->extent, pipes, row_in_panel_++, top_);
            top_ = row.band_top + row.band_height + ROW_GAP;
            return true;
        }
        walk_.reset();
        ++panel_;
    }
    return false;
}

}  // namespace stormsewer
