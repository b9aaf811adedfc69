/*
 * Writes a planned page as an SVG document, taking positions and scales from the layout and adding
 * only small fixed offsets for marks and text. The helpers append to one string, which the main
 * function hands to the caller's sink between rows once it has grown large enough, so a long
 * drawing is never held whole. SVG paints in document order, so the order of the calls decides
 * what covers what. Labels, titles and other texts pass through the XML escaping on their way in,
 * while class names and extra attributes are written as they are.
 */
#include "report/profile_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "text/shortest_decimal.h"

namespace stormsewer {

namespace {

// U+FFFD in UTF-8, put in place of control characters that are not passed on to the document.
constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

// The font sizes are the ones the layout reckons widths with, such as 11 px for captions and 12 px
// for the legend. A size changed here alone would let texts overlap or run off the page. Ticks and
// axis titles get a white outline painted under their letters, which keeps them readable over
// lines.
constexpr std::string_view STYLE =
    "text{font-family:sans-serif;fill:#222}"
    ".title{font-size:18px;font-weight:bold}"
    ".subtitle{font-size:14px}"
    ".heading{font-size:13px;font-weight:bold}"
    ".note,.legend{font-size:12px}"
    ".tick{font-size:10px;fill:#444;stroke:#fff;stroke-width:3px;paint-order:stroke}"
    ".axis-title{font-size:11px;fill:#444;stroke:#fff;stroke-width:3px;paint-order:stroke}"
    ".caption{font-family:monospace;font-size:11px}"
    ".label{font-weight:bold}"
    ".frame{fill:none;stroke:#888;stroke-width:1}"
    ".grid{stroke:#e3e3e3;stroke-width:1}"
    ".wall{fill:none;stroke:#222;stroke-width:1.2;stroke-linejoin:round}"
    ".water{fill:#5b9bd5;fill-opacity:0.75;stroke:none}"
    ".leader{fill:none;stroke:#aaa;stroke-width:0.7}"
    ".ground{fill:none;stroke:#8b5a2b;stroke-width:1.6;stroke-linejoin:round}"
    ".manhole{fill:#f2f2f2;stroke:#555;stroke-width:0.8}";

constexpr double AXIS_TITLE_GAP = 12;      // the distance title, left of the frame
constexpr double LEVEL_TITLE_OFFSET = 60;  // the level title's centre, left of the frame
// A row's written text goes out once it holds this much.
constexpr std::size_t PIECE_BYTES = 1 << 16;

// A pixel position: two decimals at most, in the C locale.
std::string px(double value) { return fixed_decimal(std::round(value * 100) / 100, 2); }

// The comma can separate the two numbers because the decimals are written with a point whatever
// the locale.
std::string point(double x, double y) { return px(x) + "," + px(y); }

// Encodes without checking, so the caller must pass a valid code point. For 0xE9 the two-byte
// branch gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
void append_code_point(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at `at` (2 to 4 bytes, no overlong
// form, no surrogate, nothing above U+10FFFF, no U+FFFE or U+FFFF), 0 if
// there is none; its code point in `code`.
std::size_t utf8_sequence(std::string_view text, std::size_t at, std::uint32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    // The lead byte tells the length. 0xC0 and 0xC1 are left out because they could only begin
    // overlong forms, 0x80 to 0xBF because they continue a sequence, and 0xF5 upwards because they
    // would exceed U+10FFFF. The minimum is the smallest code point that needs that many bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. The code is built up in the caller's variable, so
        // after a return of 0 it may hold a partial value and must not be used.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Catches what the lead byte alone does not show: 0xE0 0x80 0xAF decodes to 0x2F, far below
    // the 0x800 a three-byte form must reach.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
        code == 0xFFFF) {
        return 0;
    }
    return length;
}

// The extra text goes into the tag unescaped, as finished attributes, so it must never carry a
// label or other input.
void open_text(std::string& svg, std::string_view css_class, double x, double y,
               std::string_view extra = {}) {
    svg += "<text class=\"";
    svg += css_class;
    svg += "\" x=\"" + px(x) + "\" y=\"" + px(y) + "\"";
    if (!extra.empty()) {
        svg += ' ';
        svg += extra;
    }
    svg += '>';
}

void write_text(std::string& svg, std::string_view css_class, double x, double y,
                std::string_view text, std::string_view extra = {}) {
    open_text(svg, css_class, x, y, extra);
    svg += xml_escaped(text);
    svg += "</text>\n";
}

void write_legend(std::string& svg, const ProfilePage& page) {
    svg += "<g class=\"legend-items\">\n";
    for (const LegendItem& item : page.legend) {
        const double x = item.x;
        const double y = item.y;
        const double right = x + LEGEND_SWATCH_PX;
        // The marks are placed about the baseline of their text, from 11 px above it to 3 px
        // below, and use the same classes as the drawing itself, so a change of style shows in
        // both.
        switch (item.mark) {
            case LegendMark::wall:
                svg += "<polygon class=\"wall\" points=\"" + point(x, y - 10) + " " +
                       point(right, y - 10) + " " + point(right, y + 2) + " " + point(x, y + 2) +
                       "\"/>\n";
                break;
            case LegendMark::water:
                svg += "<polygon class=\"water\" points=\"" + point(x, y - 4) + " " +
                       point(right, y - 4) + " " + point(right, y + 2) + " " + point(x, y + 2) +
                       "\"/>\n";
                break;
            case LegendMark::ground:
                svg += "<polyline class=\"ground\" points=\"" + point(x, y - 2) + " " +
                       point(x + LEGEND_SWATCH_PX / 2, y - 6) + " " + point(right, y - 3) +
                       "\"/>\n";
                break;
            case LegendMark::manhole:
                svg += "<rect class=\"manhole\" x=\"" + px(x + LEGEND_SWATCH_PX / 2 - 3) +
                       "\" y=\"" + px(y - 11) + "\" width=\"6\" height=\"14\"/>\n";
                break;
            case LegendMark::leader:
                svg += "<polyline class=\"leader\" points=\"" +
                       point(x + LEGEND_SWATCH_PX / 2, y - 10) + " " +
                       point(x + LEGEND_SWATCH_PX / 2, y + 2) + "\"/>\n";
                break;
        }
        write_text(svg, "legend", right + 6, y, item.text);
    }
    svg += "</g>\n";
    // The note lines up with the first legend item, so the legend must not be empty here.
    write_text(svg, "note", page.legend.front().x, page.note_y, page.scale_note);
}

// The grid and the frame, under the pipes.
void write_axes(std::string& svg, const PageRow& row) {
    const double right = row.plot_left + row.plot_width;
    const double bottom = row.plot_top + row.plot_height;
    for (const AxisTick& tick : row.level_ticks) {
        svg += "<line class=\"grid\" x1=\"" + px(row.plot_left) + "\" y1=\"" + px(tick.position) +
               "\" x2=\"" + px(right) + "\" y2=\"" + px(tick.position) + "\"/>\n";
    }
    for (const AxisTick& tick : row.distance_ticks) {
        svg += "<line class=\"grid\" x1=\"" + px(tick.position) + "\" y1=\"" + px(row.plot_top) +
               "\" x2=\"" + px(tick.position) + "\" y2=\"" + px(bottom) + "\"/>\n";
    }
    svg += "<rect class=\"frame\" x=\"" + px(row.plot_left) + "\" y=\"" + px(row.plot_top) +
           "\" width=\"" + px(row.plot_width) + "\" height=\"" + px(row.plot_height) + "\"/>\n";
}

// The numbers and titles of the axes: the levels at the left of the frame,
// the distances above it, their title at the left of their numbers.
void write_axis_texts(std::string& svg, const PageRow& row) {
    for (const AxisTick& tick : row.level_ticks) {
        // The position is a baseline, so 3.5 px are added to bring the middle of the 10 px digits
        // to the height of their grid line.
        write_text(svg, "tick", row.plot_left - 5, tick.position + 3.5, tick.text,
                   "text-anchor=\"end\"");
    }
    for (const AxisTick& tick : row.distance_ticks) {
        write_text(svg, "tick", tick.position, row.tick_text_y, tick.text,
                   "text-anchor=\"middle\"");
    }
    write_text(svg, "axis-title", row.plot_left - AXIS_TITLE_GAP, row.tick_text_y,
               row.distance_title, "text-anchor=\"end\"");
    // The title is turned about its own anchor point. The rotation must name the same x and y as
    // the text, or the title would swing away to another place on the page.
    const double level_x = row.plot_left - LEVEL_TITLE_OFFSET;
    const double level_y = row.plot_top + row.plot_height / 2;
    write_text(
        svg, "axis-title", level_x, level_y, row.level_title,
        "text-anchor=\"middle\" transform=\"rotate(-90 " + px(level_x) + " " + px(level_y) + ")\"");
}

// With levels: the manholes, then the ground over them.
void write_ground(std::string& svg, const PageRow& row) {
    // Without levels there is no ground line, and the manholes are left out with it.
    if (row.ground.empty()) return;
    for (const PageManhole& manhole : row.manholes) {
        // From the higher end down, whatever levels it was given.
        const double top = std::min(manhole.top_y, manhole.bottom_y);
        // SVG does not accept a negative height, so the distance is taken without its sign, to go
        // with the higher end chosen as the top.
        const double height = std::abs(manhole.bottom_y - manhole.top_y);
        svg += "<rect class=\"manhole\" x=\"" + px(manhole.x - MANHOLE_WIDTH_PX / 2) + "\" y=\"" +
               px(top) + "\" width=\"" + px(MANHOLE_WIDTH_PX) + "\" height=\"" + px(height) +
               "\"/>\n";
    }
    svg += "<polyline class=\"ground\" points=\"";
    for (std::size_t i = 0; i < row.ground.size(); ++i) {
        if (i > 0) svg += ' ';
        svg += point(row.ground[i].x, row.ground[i].y);
    }
    svg += "\"/>\n";
}

// The water is drawn before the wall, so the outline stays visible over its edge; the wall has no
// fill and lets the water show through. The group carries the whole label, even where the caption
// shows it shortened.
void write_pipe(std::string& svg, const PageRow& row, const PagePipe& pipe) {
    const double bottom = row.plot_top + row.plot_height;
    svg += "<g class=\"pipe\" data-line=\"" + xml_escaped(pipe.label) + "\">\n";
    // The corners run once round the shape: along the upper edge downstream, then back along the
    // invert. Listed in another order the sides would cross.
    svg += "<polygon class=\"water\" points=\"" + point(pipe.x_start, pipe.water_start_y) + " " +
           point(pipe.x_end, pipe.water_end_y) + " " + point(pipe.x_end, pipe.invert_end_y) + " " +
           point(pipe.x_start, pipe.invert_start_y) + "\"/>\n";
    svg += "<polygon class=\"wall\" points=\"" + point(pipe.x_start, pipe.crown_start_y) + " " +
           point(pipe.x_end, pipe.crown_end_y) + " " + point(pipe.x_end, pipe.invert_end_y) + " " +
           point(pipe.x_start, pipe.invert_start_y) + "\"/>\n";
    // Straight down to the frame, then slanting over to the caption, ending 4 px above the band so
    // that the line does not touch the text.
    svg += "<polyline class=\"leader\" points=\"" + point(pipe.leader_x, pipe.leader_top_y) + " " +
           point(pipe.leader_x, bottom) + " " + point(pipe.caption_x, row.band_top - 4) + "\"/>\n";
    if (row.upright_captions) {
        for (std::size_t i = 0; i < pipe.caption_lines.size(); ++i) {
            // Baselines lie 11, 24, 37 px and so on below the top of the band: one font height for
            // the first line, then 13 px for each further one. The label comes first and is set in
            // bold.
            write_text(svg, i == 0 ? "caption label" : "caption", pipe.caption_x,
                       row.band_top + CAPTION_FONT_PX + static_cast<double>(i) * CAPTION_LINE_PX,
                       pipe.caption_lines[i], "text-anchor=\"middle\"");
        }
    } else {
        // Read upwards, the end of each line at the top of the band, the
        // lines side by side about the caption's centre line.
        const double lines = static_cast<double>(pipe.caption_lines.size());
        for (std::size_t i = 0; i < pipe.caption_lines.size(); ++i) {
            // Spreads the lines evenly about the centre: a single line stands on it, two stand 6.5
            // px to either side.
            const double x =
                pipe.caption_x + (static_cast<double>(i) - (lines - 1) / 2) * CAPTION_LINE_PX;
            // Anchored at its end and turned by -90 degrees, a text hangs down from the top of the
            // band whatever its length, so no text width is needed here.
            const std::string rotation =
                "text-anchor=\"end\" dominant-baseline=\"middle\" transform=\"rotate(-90 " + px(x) +
                " " + px(row.band_top) + ")\"";
            write_text(svg, "caption", x, row.band_top, pipe.caption_lines[i], rotation);
        }
    }
    svg += "</g>\n";
}

}  // namespace

// Accepts any bytes. Valid UTF-8 is copied as it is, and a byte that begins no valid sequence is
// read as Latin-1, so texts in either encoding come out as valid UTF-8. The choice is made byte by
// byte, so one text may mix the two.
std::string xml_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            std::uint32_t code = 0;
            const std::size_t length = utf8_sequence(text, at, code);
            if (length > 0) {
                out.append(text.substr(at, length));
                at += length;
            } else if (byte < 0xA0) {
                out.append(REPLACEMENT_CHARACTER);  // C1 controls of Latin-1
                ++at;
            } else {
                // A lone 0xE9 becomes the two bytes of U+00E9. Only this byte is consumed, and the
                // next one is examined afresh, as it may begin a valid sequence.
                append_code_point(out, byte);
                ++at;
            }
            continue;
        }
        switch (byte) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            // By reference, so that an attribute keeps it (a tab written as
            // such reads back as a blank there).
            case '\t': out += "&#9;"; break;
            default:
                // Line feeds and carriage returns are replaced too, so an escaped text stays on
                // one line.
                if (byte < 0x20 || byte == 0x7F) {
                    out.append(REPLACEMENT_CHARACTER);
                } else {
                    out += static_cast<char>(byte);
                }
        }
        ++at;
    }
    return out;
}

// The sink is called at least once, and the pieces joined in order make the document. A view is
// valid only during the call, because the string behind it is cleared and filled again; a sink
// that keeps the text must copy it.
void write_profile_svg(const ProfileSource& source, const ProfilePage& page,
                       const std::function<void(std::string_view)>& write) {
    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(page.width) + "\" height=\"" +
           px(page.height) + "\" viewBox=\"0 0 " + px(page.width) + " " + px(page.height) + "\">\n";
    svg += "<title>" + xml_escaped(page.title_lines[0]) + " \xE2\x80\x94 " +
           xml_escaped(page.title_lines[1]) + "</title>\n";
    svg += "<style>";
    svg += STYLE;
    svg += "</style>\n";
    // Painted first, so that everything after it lies on white instead of on whatever the viewer
    // shows behind the drawing.
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    write_text(svg, "title", page.margin, page.title_y[0], page.title_lines[0]);
    write_text(svg, "subtitle", page.margin, page.title_y[1], page.title_lines[1]);
    write_legend(svg, page);
    ProfileRows rows(source, page);
    PageRow row;
    while (rows.next(row)) {
        svg += "<g class=\"row\">\n";
        write_text(svg, "heading", page.margin, row.heading_y, row.heading);
        // Grid and frame come first, then manholes and ground, then the pipes over them. The axis
        // texts come last so that their white outline covers the lines they cross.
        write_axes(svg, row);
        write_ground(svg, row);
        for (const PagePipe& pipe : row.pipes) write_pipe(svg, row, pipe);
        write_axis_texts(svg, row);
        svg += "</g>\n";
        // Tested only between rows, so a piece can exceed the 65536 bytes by up to one row, and no
        // row is split over two pieces.
        if (svg.size() >= PIECE_BYTES) {
            write(svg);
            svg.clear();
        }
    }
    svg += "</svg>\n";
    // What has gathered since the last piece, at the least the closing tag; for a small drawing
    // this is the whole document.
    write(svg);
}

// Gathers the pieces in memory for a caller that wants one string; each is appended, and so
// copied, before the writer clears its buffer.
std::string profile_svg(const ProfileSource& source, const ProfilePage& page) {
    std::string whole;
    write_profile_svg(source, page, [&whole](std::string_view piece) { whole += piece; });
    return whole;
}

}  // namespace stormsewer
