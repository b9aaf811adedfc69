/*
 * Checks the profile drawing in its two stages. profile_panels turns the stored lines into panels
 * of pipes with distances and levels in metres, and lay_out_profile turns those panels and two
 * titles into rows on a page in pixels. The first tests compare levels and groupings worked out by
 * hand. The page tests lean on expect_sound_page, which holds pages of very different sizes to the
 * same rules, and then look at headings, wrapping and shortened texts.
 */
#include "report/profile_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "support/generated_system.h"

namespace stormsewer {
namespace {

// Adds to both lists so that record and result keep the same index. The pipes refer to a line by
// its number counted from 1, as the panel tests show, not by this index.
void add_line(LineStorage& storage, const std::string& label, std::int16_t kind, float length,
              float diameter, float slope, float fill = 0.5f) {
    LineRecord record;
    record.label = label;
    record.length_m = length;
    record.kind = kind;
    LineResult result;
    result.diameter_m = diameter;
    result.slope = slope;
    result.fill_ratio = fill;
    result.speed_ms = 1;
    storage.records.push_back(record);
    storage.results.push_back(result);
}

TEST(ProfileLevels, InvertFallsByISlopeTimesLAndCrownsAlignWhereDGrows) {
    const struct {
        const char* name;
        float upstream_d;
        float downstream_d;
        // The upstream pipe falls 100 x 0.01 = 1 m. Where D grows from 0.5 to 0.8, its crown ends
        // at -1 + 0.5 = -0.5, so the next invert has to start at -0.5 - 0.8 = -1.3.
        double downstream_invert;  // at its start; the upstream one ends at -1
    } cases[] = {
        {"grows: crowns aligned", 0.5f, 0.8f, -1.0 - (0.8 - 0.5)},
        {"same: inverts aligned", 0.8f, 0.8f, -1.0},
        {"shrinks: inverts aligned", 0.8f, 0.5f, -1.0},
    };
    for (const auto& c : cases) {
        LineStorage storage;
        add_line(storage, "A1", EXT, 100, c.upstream_d, 0.01f);
        add_line(storage, "A2", INT, 50, c.downstream_d, 0.02f);
        const auto panels = profile_panels(storage);
        ASSERT_EQ(1u, panels.size()) << c.name;
        const auto& pipes = panels[0].pipes;
        ASSERT_EQ(2u, pipes.size()) << c.name;
        EXPECT_EQ(0.0, pipes[0].start_m);
        EXPECT_EQ(0.0, pipes[0].invert_start_m);
        // Start points and whole lengths are exact, but 0.01f is not 0.01, so levels that depend
        // on a slope or a diameter get a small tolerance.
        EXPECT_NEAR(-1.0, pipes[0].invert_end_m, 1e-6) << c.name;
        EXPECT_EQ(100.0, pipes[1].start_m);
        EXPECT_EQ(150.0, pipes[1].end_m);
        EXPECT_NEAR(c.downstream_invert, pipes[1].invert_start_m, 1e-6) << c.name;
        EXPECT_NEAR(c.downstream_invert - 0.02 * 50, pipes[1].invert_end_m, 1e-6) << c.name;
        EXPECT_NEAR(c.downstream_d, pipes[1].height_m, 1e-7) << c.name;
        // Water depth is the fill ratio times D: 0.5 x 0.8 = 0.4 m.
        EXPECT_NEAR(0.5 * c.downstream_d, pipes[1].water_depth_m, 1e-7) << c.name;
    }
}

TEST(ProfilePanels, BranchesByTheirHeadThenTheMainLines) {
    LineStorage storage;
    // The 5 and the -1 are none of the named kinds. The MAIN line stands between two INT lines to
    // show that it does not end the branch around it.
    const std::int16_t kinds[] = {INT, EXT, INT, MAIN, INT, 5, EXT, -1};
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        add_line(storage, "L" + std::to_string(k + 1), kinds[k], 10, 0.5f, 0.01f);
    }
    const auto panels = profile_panels(storage);
    // Keeps the panel's kind and line numbers only, so that a whole grouping can be compared at
    // once.
    std::vector<std::pair<PanelKind, std::vector<std::size_t>>> found;
    for (const auto& panel : panels) {
        std::vector<std::size_t> lines;
        for (const auto& pipe : panel.pipes) lines.push_back(pipe.line);
        found.emplace_back(panel.kind, lines);
    }
    const decltype(found) expected = {
        {PanelKind::branch, {1}},        // INT before any EXT: a branch of its own
        {PanelKind::branch, {2, 3, 5}},  // an INT after a MAIN line goes on with its branch
        {PanelKind::branch, {7}},
        {PanelKind::main, {4, 6, 8}},  // MAIN and the other kinds, in file order
    };
    EXPECT_EQ(expected, found);
    // The main panel runs on from its own head.
    EXPECT_EQ(0.0, panels[3].pipes[0].start_m);
    EXPECT_EQ(20.0, panels[3].pipes[2].start_m);
}

// Negative, infinite and not-a-number inputs are spread over length, diameter, slope and fill.
// Each is drawn as if it were 0, and the line keeps its place in the panel.
TEST(ProfilePanels, ValuesThatCannotBeDrawnHaveNoExtent) {
    LineStorage storage;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    add_line(storage, "A1", EXT, -5, nan, inf, -0.5f);
    add_line(storage, "A2", INT, inf, -1, -0.01f, nan);
    const auto panels = profile_panels(storage);
    ASSERT_EQ(1u, panels.size());
    for (const auto& pipe : panels[0].pipes) {
        // Also fails if both ends are not a number, since such values are never equal.
        EXPECT_EQ(pipe.start_m, pipe.end_m);
        EXPECT_EQ(0.0, pipe.height_m);
        EXPECT_EQ(0.0, pipe.water_depth_m);
        EXPECT_EQ(0.0, pipe.invert_end_m);
    }
    // A panel without length or height gives the scales nothing to divide by, so the positions
    // have to be checked for infinities and not-a-number values.
    const ProfilePage page = lay_out_profile(panels, {"t", "u"});
    for (const auto& row : page.rows) {
        for (const auto& pipe : row.pipes) {
            for (const double v : {pipe.x_start, pipe.x_end, pipe.crown_start_y, pipe.invert_end_y,
                                   pipe.caption_x}) {
                EXPECT_TRUE(std::isfinite(v));
            }
        }
    }
}

// What must hold on every page: each line once, inside its plot, drawn D
// high to the row's vertical scale, captions apart, rows apart.
void expect_sound_page(const LineStorage& storage, const ProfilePage& page) {
    // A line drawn twice fails when it is inserted. A line left out shows at the end, when the set
    // is smaller than the storage.
    std::set<std::size_t> seen;
    double previous_bottom = 0;
    for (const PageRow& row : page.rows) {
        EXPECT_GT(row.heading_y, previous_bottom) << row.heading;
        previous_bottom = row.band_top + row.band_height;
        EXPECT_LE(row.plot_left + row.plot_width, page.width);
        EXPECT_LE(previous_bottom, page.height);
        const double e = row.exaggeration;
        // The small addition guards against a logarithm that comes out just under a whole number:
        // for 1000, a value of 2.9999... would give the power 100 and a mantissa of 10. An
        // exaggeration of 50 gives the power 10 and the mantissa 5, one of the three steps
        // allowed.
        const double power = std::pow(10.0, std::floor(std::log10(e) + 1e-9));
        const double mantissa = e / power;
        EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                    std::abs(mantissa - 5) < 1e-9)
            << e;
        EXPECT_NEAR(row.pixels_per_metre_y, row.pixels_per_metre_x * e, 1e-9);
        EXPECT_NE(row.heading.find("exaggerated"), std::string::npos);

        // Far to the left, so the first caption of a row passes the distance check.
        double previous_caption = -1e9;
        double previous_width = 0;
        for (const PagePipe& pipe : row.pipes) {
            EXPECT_TRUE(seen.insert(pipe.line).second) << pipe.line;
            // Taken from the storage and not from the pipe, so the drawing is measured against the
            // input. The y values grow downwards, which makes invert minus crown positive.
            const float d = storage.result(pipe.line).diameter_m;
            EXPECT_NEAR(pipe.invert_start_y - pipe.crown_start_y, d * row.pixels_per_metre_y, 1e-6);
            EXPECT_NEAR(pipe.invert_end_y - pipe.crown_end_y, d * row.pixels_per_metre_y, 1e-6);
            EXPECT_GE(pipe.x_start, row.plot_left - 1e-6);
            EXPECT_LE(pipe.x_end, row.plot_left + row.plot_width + 1e-6);
            EXPECT_GE(std::min(pipe.crown_start_y, pipe.crown_end_y), row.plot_top - 1e-6);
            EXPECT_LE(std::max(pipe.invert_start_y, pipe.invert_end_y),
                      row.plot_top + row.plot_height + 1e-6);
            // Captions never touch: turned ones a line's height apart,
            // upright ones their widths apart.
            double width = 0;
            // The longest of the caption's lines sets its width. size() counts bytes, so a
            // character of several bytes makes the check stricter than the drawing needs.
            for (const auto& line : pipe.caption_lines) {
                width = std::max(width, static_cast<double>(line.size()) * CAPTION_CHAR_PX);
            }
            // Upright captions are centred on caption_x, so two of them, 60 and 40 wide, need
            // their centres at least (60 + 40) / 2 = 50 apart. Turned ones need only the font's
            // height, whatever their length.
            const double needed =
                row.upright_captions ? (width + previous_width) / 2 : CAPTION_FONT_PX;
            EXPECT_GE(pipe.caption_x - previous_caption, needed - 1e-9) << pipe.label;
            const double half = row.upright_captions ? width / 2 : CAPTION_FONT_PX / 2;
            EXPECT_GE(pipe.caption_x - half, row.plot_left - 1e-9);
            EXPECT_LE(pipe.caption_x + half, row.plot_left + row.plot_width + 1e-9);
            // A turned caption runs along the height of the band, so its length has to fit there.
            if (!row.upright_captions) {
                EXPECT_GE(row.band_height, width);
            }
            previous_caption = pipe.caption_x;
            previous_width = width;
        }
    }
    EXPECT_EQ(storage.size(), seen.size());
}

TEST(ProfilePage, OneLineTheShippedShapeAndTwoHundredLines) {
    LineStorage one;
    add_line(one, "A1", EXT, 140, 0.7f, 0.00125f, 0.74f);
    LineStorage two_branches;
    // Two branches of three lines and two main lines, which give the three panels and the headings
    // expected further down.
    for (const auto& [label, kind, length, d] :
         std::vector<std::tuple<std::string, std::int16_t, float, float>>{
             {"A1", EXT, 140, 0.7f},
             {"A2", INT, 110, 0.8f},
             {"A3", INT, 135, 1.0f},
             {"B1", EXT, 95, 0.6f},
             {"B2", INT, 180, 0.8f},
             {"B3", INT, 160, 0.9f},
             {"M1", MAIN, 210, 1.2f},
             {"M2", MAIN, 265, 1.3f}}) {
        add_line(two_branches, label, kind, length, d, 0.001f, 0.75f);
    }
    const LineStorage two_hundred = testing_support::generated_system(200);
    const LineStorage one_long_branch = testing_support::generated_system(200, 1000);

    // Pointers, so that the systems are not copied into the list.
    for (const LineStorage* storage : std::initializer_list<const LineStorage*>{
             &one, &two_branches, &two_hundred, &one_long_branch}) {
        const ProfilePage page = lay_out_profile(profile_panels(*storage), {"Title", "Second"});
        SCOPED_TRACE(storage->size());
        expect_sound_page(*storage, page);
    }

    // Few lines: one row a panel, captions upright.
    const ProfilePage shipped = lay_out_profile(profile_panels(two_branches), {"T", "S"});
    // An ASSERT, as the headings below are read by index.
    ASSERT_EQ(3u, shipped.rows.size());
    for (const auto& row : shipped.rows) EXPECT_TRUE(row.upright_captions);
    // The length is 140 + 110 + 135 = 385 m. The two bytes after 50 are the multiplication sign in
    // UTF-8.
    EXPECT_EQ("Branch of A1: 3 lines, 385 m, vertical scale exaggerated 50\xC3\x97",
              shipped.rows[0].heading);
    EXPECT_EQ("Main lines: 2 lines, 475 m, vertical scale exaggerated 50\xC3\x97",
              shipped.rows[2].heading);

    // A branch of 150 lines goes on over further rows, distances running on.
    const ProfilePage wrapped = lay_out_profile(profile_panels(one_long_branch), {"T", "S"});
    ASSERT_GT(wrapped.rows.size(), 2u);
    EXPECT_NE(wrapped.rows[1].heading.find(", continued)"), std::string::npos);
    // stod reads the number at the start of the tick's text. Had the distances begun again on the
    // second row, its first tick would be 0.
    EXPECT_GT(std::stod(wrapped.rows[1].distance_ticks.front().text), 0.0);
}

TEST(ProfilePage, LongLabelsAndTitlesAreShortened) {
    LineStorage storage;
    const std::string long_label(100, 'x');
    add_line(storage, long_label, EXT, 100, 0.5f, 0.01f);
    const ProfilePage page = lay_out_profile(profile_panels(storage), {std::string(500, 't'), "S"});
    const PagePipe& pipe = page.rows[0].pipes[0];
    EXPECT_EQ(long_label, pipe.label);  // kept whole for data-line
    // A label keeps both ends and gives up one character of its first half for the ellipsis, which
    // is three bytes in UTF-8. A title, checked next, keeps only its start.
    EXPECT_EQ(std::string(CAPTION_LABEL_LIMIT / 2 - 1, 'x') + "\xE2\x80\xA6" +
                  std::string(CAPTION_LABEL_LIMIT / 2, 'x'),
              pipe.caption_lines[0]);
    EXPECT_EQ(std::string(TITLE_LIMIT - 1, 't') + "\xE2\x80\xA6", page.title_lines[0]);

    // Labels too long to show whole keep both ends, where the lines of a
    // system mostly differ; a character is never cut.
    LineStorage similar;
    // The two labels differ only in their last character, so cutting off the end would make them
    // the same. A letter from a to f or a digit right after a \x escape would be read as part of
    // it; the t here is not.
    const std::string stem = "Collector of the northern quarter along the \xC3\xA9tang ";
    add_line(similar, stem + "road 1", EXT, 100, 0.5f, 0.01f);
    add_line(similar, stem + "road 2", INT, 100, 0.5f, 0.01f);
    const ProfilePage both = lay_out_profile(profile_panels(similar), {"T", "S"});
    const std::string first = both.rows[0].pipes[0].caption_lines[0];
    const std::string second = both.rows[0].pipes[1].caption_lines[0];
    EXPECT_NE(first, second);
    // 23 characters, the ellipsis and 24 more make 48. The accented letter counts as one character
    // though it takes two bytes.
    EXPECT_EQ("Collector of the northe\xE2\x80\xA6r along the \xC3\xA9tang road 1", first);
    EXPECT_GE(page.width, 120 * 0.6 * 18);

    // Headings as long as they get (a long panel's continued rows) widen
    // the page rather than run off it.
    LineStorage long_labels;
    // Only the first line is EXT, so all 400 form one branch, long enough to need continued rows,
    // and its 60-character head label goes into the headings.
    for (int k = 0; k < 400; ++k)
        add_line(long_labels, std::string(60, static_cast<char>('a' + k % 26)), k == 0 ? EXT : INT,
                 100, 0.5f, 0.01f);
    const ProfilePage wide = lay_out_profile(profile_panels(long_labels), {"T", "S"});
    // Without a second row no continued heading would be tested.
    ASSERT_GT(wide.rows.size(), 1u);
    for (const PageRow& row : wide.rows) {
        const auto characters = std::count_if(row.heading.begin(), row.heading.end(), [](char c) {
            // Skips the continuation bytes of UTF-8, whose top two bits are 10, so that characters
            // are counted and not bytes. The multiplication sign in a heading then counts once.
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        });
        EXPECT_LE(20 + static_cast<double>(characters) * 0.6 * 13, wide.width) << row.heading;
    }
}

}  // namespace
}  // namespace stormsewer
