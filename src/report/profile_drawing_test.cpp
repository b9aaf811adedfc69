/*
 * Builds small systems of lines, runs them through the profile layout and checks the resulting
 * metres and pixels, with no SVG read or written. A test fills a LineStorage, wraps it in Drawn,
 * which derives the network and, with ground levels, the laid pipes, and then either walks the
 * panels in metres or plans a page and collects its rows. One shared check holds the rules for a
 * whole page, so tests of quite different systems apply the same ones. Exact headings, captions
 * and panels are compared on top of that for a few small systems.
 */
#include "report/profile_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/generated_system.h"

namespace stormsewer {
namespace {

// Record and result are appended together, because line k is looked up in both by the same number.
// Speed and flow are fixed, which is where the caption values of 1.000 m/s and 100.0 l/s expected
// further down come from.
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
    result.flow_ls = 100;
    storage.records.add(record);
    storage.results.push_back(result);
}

// A designed system with its network and, when ground is given, laid on it:
// what a run hands the drawing.
struct Drawn {
    // The source refers to the storage, the network and the laid pipes of this very object, so a
    // Drawn has to stay where it was built: moved elsewhere, its source would still point at the
    // old members. Storage is declared before network because the network is computed from it
    // during initialisation.
    LineStorage storage;
    SewerNetwork network;
    std::vector<PipeLevels> laid;
    // Held by pointer because a ProfileSource has reference members: it can neither be
    // default-constructed nor assigned later, and it is made only once the constructor body has
    // laid the pipes.
    std::unique_ptr<ProfileSource> source;

    // The lines are taken by value, so a test can go on using its own storage. With null ground no
    // pipes are laid and the source gets null levels, which selects the drawing relative to the
    // head of each panel.
    explicit Drawn(LineStorage lines, const std::vector<GroundLevels>* ground = nullptr)
        : storage(std::move(lines)), network(sewer_network(storage)) {
        if (ground) laid = lay_pipes(storage, network, *ground, 1.0);
        source = std::make_unique<ProfileSource>(
            profile_source(storage, network, ground ? &laid : nullptr));
    }
};

// Source and page are held by reference while the rows are made, but the rows returned are copies.
// A caller may therefore pass a temporary page and keep the rows after it is gone.
std::vector<PageRow> rows_of(const ProfileSource& source, const ProfilePage& page) {
    std::vector<PageRow> rows;
    ProfileRows made(source, page);
    PageRow row;
    while (made.next(row)) rows.push_back(row);
    return rows;
}

// Each pipe is laid on from the one before it, so the panel must be given in flow order. The
// pointer to the last element is used up before push_back runs, so growth of the vector cannot
// leave it dangling.
std::vector<ProfilePipe> pipes_of(const ProfileSource& source,
                                  const std::vector<std::size_t>& panel) {
    std::vector<ProfilePipe> pipes;
    for (const std::size_t k : panel) {
        pipes.push_back(profile_pipe(source, k, pipes.empty() ? nullptr : &pipes.back()));
    }
    return pipes;
}

// The upstream line falls 100 x 0.01 = 1 m, so it ends at -1. Where D grows from 0.5 to 0.8 its
// crown there is at -0.5, and the next invert starts at -0.5 - 0.8 = -1.3; the second line falls
// 50 x 0.02 = 1 m more and ends at -2.3.
TEST(ProfileLevels, WithoutGroundTheInvertFallsByITimesLAndCrownsAlignWhereDGrows) {
    const struct {
        const char* name;
        float upstream_d;
        float downstream_d;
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
        const Drawn drawn(storage);
        const auto panels = profile_panels(*drawn.source);
        ASSERT_EQ(1u, panels.size()) << c.name;
        const auto pipes = pipes_of(*drawn.source, panels[0]);
        ASSERT_EQ(2u, pipes.size()) << c.name;
        // The head of the panel is the origin of both axes and is compared exactly; the falls need
        // a tolerance because slopes such as 0.01f are not exact.
        EXPECT_EQ(0.0, pipes[0].start_m);
        EXPECT_EQ(0.0, pipes[0].invert_start_m);
        EXPECT_NEAR(-1.0, pipes[0].invert_end_m, 1e-6) << c.name;
        EXPECT_EQ(100.0, pipes[1].start_m);
        EXPECT_EQ(150.0, pipes[1].end_m);
        EXPECT_NEAR(c.downstream_invert, pipes[1].invert_start_m, 1e-6) << c.name;
        EXPECT_NEAR(c.downstream_invert - 0.02 * 50, pipes[1].invert_end_m, 1e-6) << c.name;
        EXPECT_NEAR(c.downstream_d, pipes[1].height_m, 1e-7) << c.name;
        EXPECT_NEAR(0.5 * c.downstream_d, pipes[1].water_depth_m, 1e-7) << c.name;
    }
}

// A panel chains two lines only where one flows into the other; where lines
// join, the line of the same sort goes on, the others end there.
TEST(ProfilePanels, FollowTheFlowFromLineToLine) {
    const struct {
        const char* name;
        std::vector<std::int16_t> kinds;
        std::vector<std::vector<std::size_t>> panels;
    } cases[] = {
        {"two branches meeting at a main line",
         {EXT, INT, INT, EXT, INT, INT, MAIN, MAIN},
         {{1, 2, 3}, {4, 5, 6}, {7, 8}}},
        {"an INT line after a MAIN line goes on from it", {EXT, INT, MAIN, INT}, {{1, 2, 3, 4}}},
        {"MAIN lines apart in the file are not chained", {EXT, MAIN, INT, MAIN}, {{1, 2, 3, 4}}},
        {"branches meeting at a main line that an INT line goes on from",
         {EXT, INT, EXT, INT, MAIN, INT},
         {{1, 2}, {3, 4}, {5, 6}}},
        {"a second outfall", {EXT, MAIN, EXT, INT}, {{1, 2}, {3, 4}}},
        {"INT before any EXT, other kinds as MAIN",
         {INT, EXT, INT, MAIN, INT, 5, EXT, -1},
         {{1}, {2, 3}, {4, 5, 6, 8}, {7}}},
        {"a main line after a main line and a branch",
         {EXT, MAIN, EXT, INT, MAIN},
         {{1, 2, 5}, {3, 4}}},
    };
    for (const auto& c : cases) {
        LineStorage storage;
        for (std::size_t k = 0; k < c.kinds.size(); ++k) {
            add_line(storage, "L" + std::to_string(k + 1), c.kinds[k], 10, 0.5f, 0.01f);
        }
        const Drawn drawn(storage);
        const auto panels = profile_panels(*drawn.source);
        EXPECT_EQ(c.panels, panels) << c.name;
        // The walk is checked in both directions: neighbours in a panel must be joined in the
        // network and name each other, and the two ends must report 0. A predecessor and a
        // successor that disagreed would drop a line or draw it twice.
        for (const auto& panel : panels) {
            EXPECT_EQ(0u, panel_predecessor(*drawn.source, panel.front())) << c.name;
            for (std::size_t i = 1; i < panel.size(); ++i) {
                EXPECT_EQ(panel[i], drawn.network.downstream(panel[i - 1])) << c.name;
                EXPECT_EQ(panel[i - 1], panel_predecessor(*drawn.source, panel[i])) << c.name;
            }
            EXPECT_EQ(0u, panel_successor(*drawn.source, panel.back())) << c.name;
        }
    }
}

// Length, D, i and y/D each get one value that is not finite and one below 0, spread over the two
// lines. With D and fall both drawn as 0 nothing moves the invert, so it stays at 0 through the
// whole panel.
TEST(ProfilePanels, ValuesThatCannotBeDrawnHaveNoExtent) {
    LineStorage storage;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    add_line(storage, "A1", EXT, -5, nan, inf, -0.5f);
    add_line(storage, "A2", INT, inf, -1, -0.01f, nan);
    const Drawn drawn(storage);
    const auto panels = profile_panels(*drawn.source);
    ASSERT_EQ(1u, panels.size());
    for (const auto& pipe : pipes_of(*drawn.source, panels[0])) {
        EXPECT_EQ(pipe.start_m, pipe.end_m);
        EXPECT_EQ(0.0, pipe.height_m);
        EXPECT_EQ(0.0, pipe.water_depth_m);
        EXPECT_EQ(0.0, pipe.invert_end_m);
    }
    // A panel without length or height is where a scale could turn into a division by zero, so the
    // pixel positions are checked to be finite as well.
    const ProfilePage page = plan_profile(*drawn.source, {"t", "u"});
    for (const auto& row : rows_of(*drawn.source, page)) {
        for (const auto& pipe : row.pipes) {
            for (const double v : {pipe.x_start, pipe.x_end, pipe.crown_start_y, pipe.invert_end_y,
                                   pipe.caption_x, pipe.leader_top_y}) {
                EXPECT_TRUE(std::isfinite(v));
            }
        }
    }
}

// Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are skipped.
// The text "50" followed by a multiplication sign has 4 bytes but 3 characters, so at 6.6 px a
// character it is 19.8 px wide.
double text_width(const std::string& line, double char_px) {
    const auto characters = std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return static_cast<double>(characters) * char_px;
}

// What must hold on every page: each line once, inside its plot, drawn D
// high to the row's vertical scale; captions apart and inside the plot's
// width; leaders inside the plot's width and below its top, where no tick
// label or axis title stands; nothing past the page's edges.
void expect_sound_page(const Drawn& drawn, const ProfilePage& page,
                       const std::vector<PageRow>& rows) {
    // Kept over all rows: a line drawn twice fails at its second insertion, and a line left out
    // shows in the count at the end.
    std::set<std::size_t> seen;
    double previous_bottom = 0;
    for (const PageRow& row : rows) {
        // Rows are compared in the order they were made, each heading lying below the caption band
        // of the row before; the first has only the top of the page above it.
        EXPECT_GT(row.heading_y, previous_bottom) << row.heading;
        // The heading is set in 13 px type and reckoned at 0.6 of that a character. It starts at
        // the margin, and the same margin must remain free at its right.
        EXPECT_LE(2 * page.margin + text_width(row.heading, 0.6 * 13), page.width) << row.heading;
        previous_bottom = row.band_top + row.band_height;
        const double right = row.plot_left + row.plot_width;
        EXPECT_LE(right, page.width);
        EXPECT_LE(previous_bottom, page.height);
        // The texts of the axes: above the frame, or left of it.
        EXPECT_LT(row.heading_y, row.tick_text_y);
        // The text position is a baseline, so 3 px more are asked for between it and the frame.
        EXPECT_LT(row.tick_text_y + 3, row.plot_top);
        for (const AxisTick& tick : row.distance_ticks) {
            EXPECT_GE(tick.position, row.plot_left - 1e-6);
            EXPECT_LE(tick.position, right + 1e-6);
        }
        for (const AxisTick& tick : row.level_ticks) {
            EXPECT_GE(tick.position, row.plot_top - 1e-6);
            EXPECT_LE(tick.position, row.plot_top + row.plot_height + 1e-6);
        }
        // Splits the exaggeration into a power of ten and a mantissa that must be 1, 2 or 5: 50
        // gives floor(1.699) = 1, power 10 and mantissa 5. The 1e-9 keeps a logarithm that comes
        // out just below a whole number from falling to the next lower power, which would give a
        // mantissa near 10.
        const double e = row.exaggeration;
        const double power = std::pow(10.0, std::floor(std::log10(e) + 1e-9));
        const double mantissa = e / power;
        EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                    std::abs(mantissa - 5) < 1e-9)
            << e;
        EXPECT_NEAR(row.pixels_per_metre_y, row.pixels_per_metre_x * e, 1e-9);
        EXPECT_NE(row.heading.find("exaggerated"), std::string::npos);

        // Far left of any page, so the first caption of a row has no neighbour to keep clear of.
        double previous_caption = -1e9;
        double previous_width = 0;
        for (const PagePipe& pipe : row.pipes) {
            EXPECT_TRUE(seen.insert(pipe.line).second) << pipe.line;
            const float d = drawn.storage.result(pipe.line).diameter_m;
            // D is measured straight down at both ends, not across the sloping pipe. As y grows
            // downwards, the invert has the larger y and the difference is positive.
            EXPECT_NEAR(pipe.invert_start_y - pipe.crown_start_y, d * row.pixels_per_metre_y, 1e-6);
            EXPECT_NEAR(pipe.invert_end_y - pipe.crown_end_y, d * row.pixels_per_metre_y, 1e-6);
            EXPECT_GE(pipe.x_start, row.plot_left - 1e-6);
            EXPECT_LE(pipe.x_end, right + 1e-6);
            EXPECT_GE(std::min(pipe.crown_start_y, pipe.crown_end_y), row.plot_top - 1e-6);
            EXPECT_LE(std::max(pipe.invert_start_y, pipe.invert_end_y),
                      row.plot_top + row.plot_height + 1e-6);
            EXPECT_GE(pipe.leader_x, row.plot_left - 1e-6);
            EXPECT_LE(pipe.leader_x, right + 1e-6);
            EXPECT_GT(pipe.leader_top_y, row.plot_top);
            EXPECT_LT(pipe.leader_top_y, row.band_top);
            // Captions never touch: turned ones their lines' breadth apart,
            // upright ones their widths apart.
            double width = 0;
            for (const auto& line : pipe.caption_lines) {
                width = std::max(width, text_width(line, CAPTION_CHAR_PX));
            }
            // The room a turned caption takes across the page: one line needs 11 px, two need 13 +
            // 11 = 24. The size is unsigned, so a caption must have at least one line for this to
            // hold.
            const double breadth =
                static_cast<double>(pipe.caption_lines.size() - 1) * CAPTION_LINE_PX +
                CAPTION_FONT_PX;
            // Upright captions are centred, so half of each width lies between two centres: widths
            // of 60 and 40 px need 50. Turned captions in a row are all measured by their breadth.
            const double needed = row.upright_captions ? (width + previous_width) / 2 : breadth;
            EXPECT_GE(pipe.caption_x - previous_caption, needed - 1e-9) << pipe.label;
            const double half = row.upright_captions ? width / 2 : breadth / 2;
            EXPECT_GE(pipe.caption_x - half, row.plot_left - 1e-9);
            EXPECT_LE(pipe.caption_x + half, right + 1e-9);
            // A turned caption runs down the band, so the band must be as high as its longest line
            // is wide; an upright one needs one line height for each of its lines.
            if (!row.upright_captions) {
                EXPECT_GE(row.band_height, width);
            } else {
                EXPECT_GE(row.band_height,
                          static_cast<double>(pipe.caption_lines.size()) * CAPTION_LINE_PX);
            }
            previous_caption = pipe.caption_x;
            previous_width = row.upright_captions ? width : breadth;
        }
    }
    for (const LegendItem& item : page.legend) {
        // The text starts 6 px after the mark, the same offset the SVG writer uses; the two have
        // to change together.
        EXPECT_LE(item.x + LEGEND_SWATCH_PX + 6 + text_width(item.text, LEGEND_CHAR_PX), page.width)
            << item.text;
        EXPECT_LT(item.y, page.note_y);
    }
    EXPECT_EQ(drawn.storage.size(), seen.size());
}

// Two branches of three lines and a main line of two, which gives three panels. The lengths add up
// to 385, 435 and 475 m, the first and last of which are expected in the headings.
LineStorage shipped_shape() {
    LineStorage storage;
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
        add_line(storage, label, kind, length, d, 0.001f, 0.75f);
    }
    return storage;
}

TEST(ProfilePage, OneLineTheShippedShapeAndTwoHundredLines) {
    LineStorage one;
    add_line(one, "A1", EXT, 140, 0.7f, 0.00125f, 0.74f);
    const LineStorage two_hundred = testing_support::generated_system(200);
    const LineStorage one_long_branch = testing_support::generated_system(200, 1000);

    // Pointers, because an initializer list of storages would hold copies of them.
    for (const LineStorage* storage :
         std::initializer_list<const LineStorage*>{&one, &two_hundred, &one_long_branch}) {
        for (const bool levels : {false, true}) {
            // Computed apart from Drawn, since the ground is generated from the network and must
            // exist before Drawn can lay the pipes on it.
            const SewerNetwork network = sewer_network(*storage);
            const auto ground = testing_support::generated_ground(*storage, network);
            const Drawn drawn(*storage, levels ? &ground : nullptr);
            const ProfilePage page = plan_profile(*drawn.source, {"Title", "Second"});
            // The shared check reports failures at its own lines; the trace adds the system's size
            // and whether it was drawn with levels.
            SCOPED_TRACE(std::to_string(storage->size()) + (levels ? " with levels" : ""));
            expect_sound_page(drawn, page, rows_of(*drawn.source, page));
        }
    }

    // Few lines: one row a panel, captions upright, headed by where they go.
    const Drawn shipped(shipped_shape());
    const ProfilePage page = plan_profile(*shipped.source, {"T", "S"});
    const auto rows = rows_of(*shipped.source, page);
    expect_sound_page(shipped, page, rows);
    ASSERT_EQ(3u, rows.size());
    for (const auto& row : rows) EXPECT_TRUE(row.upright_captions);
    // The length is the sum 140 + 110 + 135, and the line named after "into" is the one the last
    // line of the panel flows into. The bytes at the end are the multiplication sign in UTF-8.
    EXPECT_EQ("A1 to A3: 3 lines, 385 m, into M1, vertical scale exaggerated 50\xC3\x97",
              rows[0].heading);
    EXPECT_EQ("M1 to M2: 2 lines, 475 m, to an outfall, vertical scale exaggerated 50\xC3\x97",
              rows[2].heading);
    // The slope of 0.001 is told in thousandths, as 1.000 with the per mille sign. The label
    // stands first and alone, as it does in every upright caption.
    const std::vector<std::string> caption = {"A1",          "D 0.700 m",   "i 1.000 \xE2\x80\xB0",
                                              "Q 100.0 l/s", "v 1.000 m/s", "y/D 0.75"};
    EXPECT_EQ(caption, rows[0].pipes[0].caption_lines);

    // A branch of 150 lines goes on over further rows, distances running on.
    const Drawn long_branch(one_long_branch);
    const ProfilePage wrapped_page = plan_profile(*long_branch.source, {"T", "S"});
    const auto wrapped = rows_of(*long_branch.source, wrapped_page);
    ASSERT_GT(wrapped.size(), 2u);
    EXPECT_NE(wrapped[1].heading.find(", continued)"), std::string::npos);
    // The first tick of a continued row must be past 0, which shows that its distances do not
    // start afresh.
    EXPECT_GT(std::stod(wrapped[1].distance_ticks.front().text), 0.0);
    EXPECT_FALSE(wrapped[0].upright_captions);
    EXPECT_EQ(1u, wrapped[0].pipes[0].caption_lines.size());
}

// The levels of a small table: the pipes at their inverts and the ground
// over them on one datum for every panel, a manhole at every node from the
// ground to the lowest invert that meets there, drops shown.
TEST(ProfilePage, WithLevelsOneDatumTheGroundAndAManholeAtEveryNode) {
    LineStorage storage = shipped_shape();
    // A rising ground along A2, a steep fall along B2, a drop into M1
    // where B3 arrives low.
    const std::vector<GroundLevels> ground = {
        {104.0, 103.8}, {103.8, 104.3}, {104.3, 103.9}, {106.0, 105.7},
        {105.7, 101.0}, {101.0, 100.2}, {103.9, 103.6}, {103.6, 103.3},
    };
    // Neighbouring lines share their ground level in the table except where B3, at 100.2, arrives
    // at M1, which starts at 103.9. That node has two ground levels, which is why the checks on
    // manhole tops below are bounds and not equalities.
    const Drawn drawn(storage, &ground);
    const ProfilePage page = plan_profile(*drawn.source, {"T", "S"});
    const auto rows = rows_of(*drawn.source, page);
    expect_sound_page(drawn, page, rows);
    ASSERT_EQ(3u, rows.size());
    bool a_drop = false;
    for (const PageRow& row : rows) {
        // Levels share one datum, so a panel with a scale of its own could not be compared with
        // the others by eye.
        EXPECT_EQ(rows[0].exaggeration, row.exaggeration) << row.heading;
        EXPECT_EQ("elevation [m]", row.level_title);
        // The level ticks tell elevations on the ground's datum: two of them
        // give the page's level of every elevation in the row.
        ASSERT_GE(row.level_ticks.size(), 2u);
        const AxisTick& a = row.level_ticks.front();
        const AxisTick& b = row.level_ticks.back();
        // Reads the level axis as a straight line through its first and last tick. With 100 at y =
        // 400 and 104 at y = 200, level 103 lies at 400 + 3 x (-200) / 4 = 250. The two ticks must
        // tell different levels, or this divides by zero.
        const auto y_of = [&](double level) {
            return a.position + (level - std::stod(a.text)) * (b.position - a.position) /
                                    (std::stod(b.text) - std::stod(a.text));
        };
        // A chain of n pipes has n + 1 nodes; manhole j stands at the start of pipe j and manhole
        // j + 1 at its end.
        ASSERT_EQ(row.pipes.size() + 1, row.manholes.size());
        for (std::size_t j = 0; j < row.pipes.size(); ++j) {
            const PagePipe& pipe = row.pipes[j];
            const PipeLevels& laid = drawn.laid[pipe.line - 1];
            EXPECT_NEAR(y_of(laid.invert_up_m), pipe.invert_start_y, 1e-6) << pipe.label;
            EXPECT_NEAR(y_of(laid.invert_down_m), pipe.invert_end_y, 1e-6) << pipe.label;
            for (const double text : {laid.ground_up_m, laid.ground_down_m}) {
                // Searched for among all points of the row, because one node may carry more than
                // one ground level.
                EXPECT_TRUE(std::any_of(
                    row.ground.begin(), row.ground.end(),
                    [&](const GroundPoint& g) { return std::abs(g.y - y_of(text)) < 1e-6; }))
                    << pipe.label;
            }
            // The manhole at the pipe's upstream end reaches from the ground
            // down to the lowest invert of every line there.
            const PageManhole& up = row.manholes[j];
            EXPECT_NEAR(pipe.x_start, up.x, 1e-9);
            // The lowest of the line's own invert and the arriving ends of all lines that flow
            // into it, including those drawn in another panel. B3 arriving low therefore deepens
            // the manhole at the head of M1.
            double lowest = laid.invert_up_m;
            for (const std::size_t in : drawn.network.upstream(pipe.line)) {
                lowest = std::min(lowest, drawn.laid[in - 1].invert_down_m);
            }
            EXPECT_NEAR(y_of(lowest), up.bottom_y, 1e-6) << pipe.label;
            // A smaller y is higher on the page: the manhole reaches at least up to this line's
            // ground, and further where another line at the node has higher ground.
            EXPECT_LE(up.top_y, y_of(laid.ground_up_m) + 1e-6) << pipe.label;
            EXPECT_GE(up.bottom_y, pipe.invert_start_y - 1e-6);
            const PageManhole& down = row.manholes[j + 1];
            EXPECT_GE(down.bottom_y, pipe.invert_end_y - 1e-6);
            EXPECT_LE(down.top_y, y_of(laid.ground_down_m) + 1e-6);
            const auto& lines = pipe.caption_lines;
            const bool told = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.rfind("drop ", 0) == 0;
            });
            // The caption must speak of a drop exactly when it is 0.005 m or more. The rfind from
            // position 0 tests that a caption line begins with the word.
            EXPECT_EQ(laid.drop_m >= 0.005, told) << pipe.label;
            a_drop = a_drop || told;
        }
    }
    // Without this the test would pass on a system that has no drop at all, and the caption line
    // for it would go untested.
    EXPECT_TRUE(a_drop);
    // The data band of B2 (the steep fall): L after the label, the ground at
    // both ends after the design values.
    const std::vector<std::string> b2 = rows[1].pipes[1].caption_lines;
    // Entry 7 follows the label, L and the five values D, i, Q, v and y/D. The second row is the
    // panel of the B lines, so its second pipe is B2.
    EXPECT_EQ("ground 105.70 \xE2\x86\x92 101.00", b2[7]);
    EXPECT_EQ("L 180 m", b2[1]);
}

TEST(ProfilePage, LongLabelsAndTitlesAreShortened) {
    LineStorage storage;
    const std::string long_label(100, 'x');
    add_line(storage, long_label, EXT, 100, 0.5f, 0.01f);
    const Drawn one(storage);
    const ProfilePage page = plan_profile(*one.source, {std::string(500, 't'), "S"});
    const PagePipe pipe = rows_of(*one.source, page)[0].pipes[0];
    EXPECT_EQ(long_label, pipe.label);  // kept whole for data-line
    // The limit counts the ellipsis: 23 characters from the front, the ellipsis and 24 from the
    // end make 48. Titles are cut at their end instead, 119 characters and the ellipsis making
    // 120.
    EXPECT_EQ(std::string(CAPTION_LABEL_LIMIT / 2 - 1, 'x') + "\xE2\x80\xA6" +
                  std::string(CAPTION_LABEL_LIMIT / 2, 'x'),
              pipe.caption_lines[0]);
    EXPECT_EQ(std::string(TITLE_LIMIT - 1, 't') + "\xE2\x80\xA6", page.title_lines[0]);
    // Even a shortened title has to fit: 120 characters at 0.6 x 18 px are 1296 px.
    EXPECT_GE(page.width, 120 * 0.6 * 18);

    // Labels too long to show whole keep both ends, where the lines of a
    // system mostly differ; a character is never cut.
    LineStorage similar;
    // The two labels differ in their last character alone, so cutting them at the end would make
    // them alike. The accented letter takes two bytes, which shows whether the limit counts
    // characters or bytes.
    const std::string stem = "Collector of the northern quarter along the \xC3\xA9tang ";
    add_line(similar, stem + "road 1", EXT, 100, 0.5f, 0.01f);
    add_line(similar, stem + "road 2", INT, 100, 0.5f, 0.01f);
    const Drawn both(similar);
    const auto row = rows_of(*both.source, plan_profile(*both.source, {"T", "S"}))[0];
    const std::string first = row.pipes[0].caption_lines[0];
    const std::string second = row.pipes[1].caption_lines[0];
    EXPECT_NE(first, second);
    // 23 characters stand before the ellipsis and 24 after it, the accented letter counting as
    // one.
    EXPECT_EQ("Collector of the northe\xE2\x80\xA6r along the \xC3\xA9tang road 1", first);

    // Headings as long as they get (a long panel's continued rows) widen
    // the page rather than run off it.
    LineStorage long_labels;
    // One EXT line followed by INT lines makes a single panel of 400 lines. The labels, at 60
    // characters, are past the limit for captions, so the headings are long and many rows are
    // needed.
    for (int k = 0; k < 400; ++k)
        add_line(long_labels, std::string(60, static_cast<char>('a' + k % 26)), k == 0 ? EXT : INT,
                 100, 0.5f, 0.01f);
    const Drawn wide(long_labels);
    const ProfilePage wide_page = plan_profile(*wide.source, {"T", "S"});
    const auto wide_rows = rows_of(*wide.source, wide_page);
    ASSERT_GT(wide_rows.size(), 1u);
    expect_sound_page(wide, wide_page, wide_rows);
}

}  // namespace
}  // namespace stormsewer
