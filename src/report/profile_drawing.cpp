#include "report/profile_drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace stormsewer {

namespace {

// ---- Panels in metres ----

// A stored value as drawn: what is not finite or lies below 0 has no extent.
double drawable(float value) {
    return std::isfinite(value) && value > 0 ? static_cast<double>(value) : 0.0;
}

// Lays the pipe on after the last one of its panel: it starts where that one
// ends; where D grows the crowns line up (the invert drops by the growth),
// otherwise the inverts do; the invert then falls by i x L.
void append_pipe(ProfilePanel& panel, ProfilePipe pipe, double length_m, double slope) {
    double start = 0;
    double invert = 0;
    if (!panel.pipes.empty()) {
        const ProfilePipe& upstream = panel.pipes.back();
        start = upstream.end_m;
        invert = upstream.invert_end_m;
        if (pipe.height_m > upstream.height_m) invert -= pipe.height_m - upstream.height_m;
    }
    pipe.start_m = start;
    pipe.end_m = start + length_m;
    pipe.invert_start_m = invert;
    pipe.invert_end_m = invert - slope * length_m;
    panel.pipes.push_back(std::move(pipe));
}

// ---- Page layout ----

constexpr double MARGIN = 20;
constexpr double LEFT_AXIS = 70;  // level tick texts and the level axis title
constexpr double PLOT_WIDTH = 1000;
constexpr double RIGHT_MARGIN = 30;
constexpr double TITLE_FONT_PX = 18;
constexpr double TITLE_CHAR_PX = 0.6 * TITLE_FONT_PX;  // a generous sans-serif advance
constexpr double TITLE_Y = 32;
constexpr double SUBTITLE_Y = 54;
constexpr double LEGEND_Y = 80;
constexpr double FIRST_ROW_TOP = 112;

constexpr double HEADING_OFFSET = 14;         // heading baseline below the row top
constexpr double HEADING_CHAR_PX = 0.6 * 13;  // bold sans-serif of 13 px, generously
constexpr double PLOT_OFFSET = 24;            // plot frame below the row top
constexpr double PLOT_PADDING = 8;            // between the drawing and the frame
constexpr double MIN_PLOT_HEIGHT = 64;
constexpr double MAX_DRAWING_HEIGHT = 200;  // the tallest row's levels, at most
constexpr double TICK_TEXT_OFFSET = 14;
constexpr double DISTANCE_TITLE_OFFSET = 28;
constexpr double BAND_OFFSET = 36;  // caption band below the plot frame
constexpr double BAND_PADDING = 6;
constexpr double ROW_GAP = 22;
constexpr std::size_t UPRIGHT_CAPTION_LINES = 3;
constexpr double DISTANCE_TICK_SPACING = 90;  // px between distance ticks, at least
constexpr double LEVEL_TICK_SPACING = 24;

constexpr double MIN_EXAGGERATION = 1e-3;
constexpr double MAX_EXAGGERATION = 1e4;
constexpr double FIT_TOLERANCE = 1e-9;

constexpr const char* BRANCH_DISTANCE_TITLE = "distance along the branch [m]";
constexpr const char* MAIN_DISTANCE_TITLE = "distance along the main lines [m]";
constexpr const char* ELLIPSIS = "\xE2\x80\xA6";  // U+2026
constexpr const char* TIMES = "\xC3\x97";         // U+00D7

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

// A number with a fixed count of decimals, trailing zeros dropped, in the C
// locale whatever the user's.
std::string decimal_text(double value, int decimals, bool trim) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    }
    char digits[64];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    std::string text(digits, result.ptr);
    if (trim && text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A negative value that rounds to zero is written as zero.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::vector<std::string> upright_caption(const ProfilePipe& pipe) {
    return {shortened_label(pipe.label), "D " + decimal_text(pipe.diameter_m, 3, false) + " m",
            "v " + decimal_text(pipe.speed_ms, 3, false) + " m/s"};
}

std::vector<std::string> turned_caption(const ProfilePipe& pipe) {
    const std::vector<std::string> lines = upright_caption(pipe);
    return {lines[0] + "  " + lines[1] + "  " + lines[2]};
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
        found.push_back({place(low), decimal_text(low, 2, true)});
        return found;
    }
    const double step = series_above((high - low) / std::max(1.0, count));
    const int decimals = decimals_of(step);
    for (double index = std::ceil(low / step - FIT_TOLERANCE);
         index * step <= high + step * FIT_TOLERANCE; index += 1) {
        const double value = index * step;
        found.push_back({place(value), decimal_text(value, decimals, false)});
    }
    return found;
}

// The pipes of one row: [first, last) of a panel, with the caption position
// of each, in pixels from the row's left end.
struct RowPlan {
    const ProfilePanel* panel = nullptr;
    std::size_t first = 0;
    std::size_t last = 0;
    std::vector<double> caption_x;
};

// Fills rows left to right: a pipe goes on the row while it ends within the
// width and its caption, pushed right of the one before by the pitch where
// they would touch, still fits; otherwise a new row starts with it.
std::vector<RowPlan> plan_rows(const ProfilePanel& panel, double scale_x) {
    std::vector<RowPlan> rows;
    std::size_t first = 0;
    const std::size_t count = panel.pipes.size();
    while (first < count) {
        RowPlan row;
        row.panel = &panel;
        row.first = first;
        const double row_start = panel.pipes[first].start_m;
        double previous_caption = -std::numeric_limits<double>::infinity();
        std::size_t next = first;
        for (; next < count; ++next) {
            const ProfilePipe& pipe = panel.pipes[next];
            const double end = (pipe.end_m - row_start) * scale_x;
            const double middle = ((pipe.start_m + pipe.end_m) / 2 - row_start) * scale_x;
            // The first rule of caption_positions, one caption at a time.
            const double caption =
                std::max({middle, previous_caption + CAPTION_PITCH_PX, CAPTION_PITCH_PX / 2});
            const bool fits = end <= PLOT_WIDTH * (1 + FIT_TOLERANCE) &&
                              caption <= PLOT_WIDTH - CAPTION_PITCH_PX / 2;
            if (!fits && next > first) break;
            row.caption_x.push_back(caption);
            previous_caption = caption;
        }
        row.last = next;
        rows.push_back(std::move(row));
        first = next;
    }
    return rows;
}

double pipe_top(const ProfilePipe& pipe) {
    return std::max(pipe.invert_start_m, pipe.invert_end_m) + pipe.height_m;
}
double pipe_bottom(const ProfilePipe& pipe) {
    return std::min(pipe.invert_start_m, pipe.invert_end_m);
}

struct LevelRange {
    double top = 0;
    double bottom = 0;
};

LevelRange range_of(const RowPlan& row) {
    LevelRange range{-std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity()};
    for (std::size_t j = row.first; j < row.last; ++j) {
        range.top = std::max(range.top, pipe_top(row.panel->pipes[j]));
        range.bottom = std::min(range.bottom, pipe_bottom(row.panel->pipes[j]));
    }
    return range;
}

// Pixels per metre along the distance of a panel: the panel fits the width,
// but a typical line of it gets at least a caption's pitch (a longer panel
// goes on over further rows), and no single line is longer than the width.
double horizontal_scale(const ProfilePanel& panel) {
    double longest_line = 0;
    std::vector<double> lengths;
    for (const ProfilePipe& pipe : panel.pipes) {
        const double length = pipe.end_m - pipe.start_m;
        longest_line = std::max(longest_line, length);
        if (length > 0) lengths.push_back(length);
    }
    if (lengths.empty()) return 1;  // every line of length 0: any scale will do
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    const double median = lengths[lengths.size() / 2];
    const double scale = std::max(PLOT_WIDTH / panel.pipes.back().end_m, CAPTION_PITCH_PX / median);
    return std::min(scale, PLOT_WIDTH / longest_line);
}

std::string heading_of(const RowPlan& row) {
    const auto& pipes = row.panel->pipes;
    const bool main = row.panel->kind == PanelKind::main;
    const ProfilePipe& first = pipes[row.first];
    const ProfilePipe& last = pipes[row.last - 1];
    std::string heading = main ? "Main lines" : "Branch of " + shortened_label(pipes.front().label);
    const std::size_t lines = pipes.size();
    heading += ": " + std::to_string(lines) + (lines == 1 ? " line, " : " lines, ") +
               decimal_text(pipes.back().end_m, 2, true) + " m";
    if (row.first > 0 || row.last < pipes.size()) {
        heading += " (" + shortened_label(first.label) + " to " + shortened_label(last.label) +
                   (row.first > 0 ? ", continued)" : ")");
    }
    return heading;
}

PageRow lay_out_row(const RowPlan& plan, const LevelRange& range, double top, double scale_x,
                    double exaggeration) {
    const double scale_y = scale_x * exaggeration;
    PageRow row;
    row.heading = heading_of(plan) + ", vertical scale exaggerated " +
                  decimal_text(exaggeration, 3, true) + TIMES;
    row.pixels_per_metre_x = scale_x;
    row.pixels_per_metre_y = scale_y;
    row.exaggeration = exaggeration;
    row.heading_y = top + HEADING_OFFSET;
    row.plot_left = MARGIN + LEFT_AXIS;
    row.plot_top = top + PLOT_OFFSET;
    row.plot_width = PLOT_WIDTH;
    const double drawing = (range.top - range.bottom) * scale_y;
    row.plot_height = std::max(MIN_PLOT_HEIGHT, drawing + 2 * PLOT_PADDING);
    const double offset = (row.plot_height - drawing) / 2;
    const double plot_bottom = row.plot_top + row.plot_height;

    const auto& pipes = plan.panel->pipes;
    const double row_start = pipes[plan.first].start_m;
    const double row_end = row_start + PLOT_WIDTH / scale_x;
    const auto x_of = [&](double distance) {
        return row.plot_left + (distance - row_start) * scale_x;
    };
    const auto y_of = [&](double level) {
        return row.plot_top + offset + (range.top - level) * scale_y;
    };

    // Upright captions when every one finds its room beside the next.
    std::vector<double> middles;
    std::size_t upright_width = 0;
    for (std::size_t j = plan.first; j < plan.last; ++j) {
        middles.push_back(((pipes[j].start_m + pipes[j].end_m) / 2 - row_start) * scale_x);
        upright_width = std::max(upright_width, widest_line(upright_caption(pipes[j])));
    }
    const double upright_pitch =
        static_cast<double>(upright_width) * CAPTION_CHAR_PX + CAPTION_PITCH_PX;
    const std::vector<double> upright_x = caption_positions(middles, upright_pitch);
    row.upright_captions = upright_x.front() >= upright_pitch / 2 - FIT_TOLERANCE;
    const std::vector<double>& caption_x = row.upright_captions ? upright_x : plan.caption_x;

    std::size_t caption_length = 0;
    for (std::size_t j = plan.first; j < plan.last; ++j) {
        const ProfilePipe& pipe = pipes[j];
        PagePipe page;
        page.line = pipe.line;
        page.label = pipe.label;
        page.caption_lines = row.upright_captions ? upright_caption(pipe) : turned_caption(pipe);
        caption_length = std::max(caption_length, widest_line(page.caption_lines));
        page.x_start = x_of(pipe.start_m);
        page.x_end = x_of(pipe.end_m);
        page.invert_start_y = y_of(pipe.invert_start_m);
        page.invert_end_y = y_of(pipe.invert_end_m);
        page.crown_start_y = y_of(pipe.invert_start_m + pipe.height_m);
        page.crown_end_y = y_of(pipe.invert_end_m + pipe.height_m);
        page.water_start_y = y_of(pipe.invert_start_m + pipe.water_depth_m);
        page.water_end_y = y_of(pipe.invert_end_m + pipe.water_depth_m);
        page.caption_x = row.plot_left + caption_x[j - plan.first];
        row.pipes.push_back(std::move(page));
    }

    row.distance_title =
        plan.panel->kind == PanelKind::main ? MAIN_DISTANCE_TITLE : BRANCH_DISTANCE_TITLE;
    row.tick_text_y = plot_bottom + TICK_TEXT_OFFSET;
    row.distance_title_y = plot_bottom + DISTANCE_TITLE_OFFSET;
    row.distance_ticks = ticks(row_start, row_end, PLOT_WIDTH / DISTANCE_TICK_SPACING, x_of);
    const double visible_top = range.top + offset / scale_y;
    const double visible_bottom = range.top - (row.plot_height - offset) / scale_y;
    row.level_ticks =
        ticks(visible_bottom, visible_top, row.plot_height / LEVEL_TICK_SPACING, y_of);

    row.band_top = plot_bottom + BAND_OFFSET;
    row.band_height =
        row.upright_captions
            ? static_cast<double>(UPRIGHT_CAPTION_LINES) * CAPTION_LINE_PX + BAND_PADDING
            : static_cast<double>(caption_length) * CAPTION_CHAR_PX + BAND_PADDING;
    return row;
}

}  // namespace

std::vector<ProfilePanel> profile_panels(const LineStorage& storage) {
    std::vector<ProfilePanel> panels;
    ProfilePanel main;
    main.kind = PanelKind::main;
    constexpr std::size_t NO_BRANCH = std::numeric_limits<std::size_t>::max();
    std::size_t branch = NO_BRANCH;
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        const LineRecord& record = storage.record(k);
        const LineResult& result = storage.result(k);
        ProfilePipe pipe;
        pipe.line = k;
        pipe.label = record.label;
        pipe.diameter_m = result.diameter_m;
        pipe.fill_ratio = result.fill_ratio;
        pipe.speed_ms = result.speed_ms;
        pipe.height_m = drawable(result.diameter_m);
        pipe.water_depth_m = std::min(drawable(result.fill_ratio), 1.0) * pipe.height_m;
        const double length = drawable(record.length_m);
        const double slope = drawable(result.slope);

        if (record.kind == EXT || (record.kind == INT && branch == NO_BRANCH)) {
            panels.push_back(ProfilePanel{});
            branch = panels.size() - 1;
        }
        if (record.kind == EXT || record.kind == INT) {
            append_pipe(panels[branch], std::move(pipe), length, slope);
        } else {
            append_pipe(main, std::move(pipe), length, slope);
        }
    }
    if (!main.pipes.empty()) panels.push_back(std::move(main));
    return panels;
}

ProfilePage lay_out_profile(const std::vector<ProfilePanel>& panels,
                            const std::array<std::string, 2>& title_lines) {
    ProfilePage page;
    page.title_lines = {shortened(title_lines[0], TITLE_LIMIT),
                        shortened(title_lines[1], TITLE_LIMIT)};
    page.margin = MARGIN;
    page.title_y = {TITLE_Y, SUBTITLE_Y};
    page.legend_y = LEGEND_Y;

    page.scale_note =
        "Each panel to its own scales: levels in m relative to the invert at its head, the "
        "vertical scale exaggerated as its heading states; crowns aligned where D grows";

    double top = FIRST_ROW_TOP;
    for (const ProfilePanel& panel : panels) {
        const double scale_x = horizontal_scale(panel);
        const std::vector<RowPlan> plans = plan_rows(panel, scale_x);
        std::vector<LevelRange> ranges;
        double tallest = 0;
        for (const RowPlan& plan : plans) {
            ranges.push_back(range_of(plan));
            tallest = std::max(tallest, ranges.back().top - ranges.back().bottom);
        }
        double exaggeration = 1;
        if (tallest > 0) {
            exaggeration = std::clamp(series_below(MAX_DRAWING_HEIGHT / (tallest * scale_x)),
                                      MIN_EXAGGERATION, MAX_EXAGGERATION);
        }
        for (std::size_t r = 0; r < plans.size(); ++r) {
            page.rows.push_back(lay_out_row(plans[r], ranges[r], top, scale_x, exaggeration));
            const PageRow& row = page.rows.back();
            top = row.band_top + row.band_height + ROW_GAP;
        }
    }

    // The page is as wide as its widest text line, so that none is cut off.
    double widest_text = 0;
    for (const std::string& line : page.title_lines) {
        widest_text =
            std::max(widest_text, static_cast<double>(character_count(line)) * TITLE_CHAR_PX);
    }
    for (const PageRow& row : page.rows) {
        widest_text = std::max(widest_text,
                               static_cast<double>(character_count(row.heading)) * HEADING_CHAR_PX);
    }
    page.width = std::max(MARGIN + LEFT_AXIS + PLOT_WIDTH + RIGHT_MARGIN, 2 * MARGIN + widest_text);
    page.height = std::ceil(top - ROW_GAP + MARGIN);
    page.width = std::ceil(page.width);
    return page;
}

}  // namespace stormsewer
