/*
 * Makes SVG documents from generated systems and searches their text with regular expressions for
 * elements, labels and coordinates. The expected values come from the storage and from a second
 * walk with ProfileRows over the same source and page, so rows and scales are not written down
 * here. Counts taken by class come out one above the pipes, rows or nodes, because the legend
 * draws one sample with each of those classes.
 */
#include "report/profile_svg.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/generated_system.h"

namespace stormsewer {
namespace {

// A sequence that is not valid UTF-8 is taken apart byte by byte. ED A0 80 shows the three
// outcomes: ED becomes C3 AD, A0 becomes C2 A0, and 80, a control character in Latin-1, becomes
// U+FFFD. Tab stays as a reference, since a raw one in an attribute value would be read back as a
// blank.
TEST(XmlEscaped, MarkupControlsAndBytesOfOtherEncodings) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"A1", "A1"},
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xA7",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xA7"},  // UTF-8 kept
        {"caf\xE9", "caf\xC3\xA9"},                     // Latin-1 e acute
        {"\xC3", "\xC3\x83"},                           // a sequence cut short
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},               // an overlong form
        {"\xED\xA0\x80",
         "\xC3\xAD\xC2\xA0\xEF\xBF\xBD"},  // a surrogate: i acute, no-break space, a C1 control
        {"tab\there\x01\x7F", "tab&#9;here\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\x85", "\xEF\xBF\xBD"},  // a C1 control
    };
    for (const auto& c : cases) EXPECT_EQ(c.escaped, xml_escaped(c.text)) << c.text;
}

// Returns one capture group of every match, in the order of the text. The strings are copies, so
// callers may pass a temporary regex.
std::vector<std::string> all_of(const std::string& text, const std::regex& pattern, int group = 1) {
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        found.push_back((*it)[group].str());
    }
    return found;
}

TEST(ProfileSvg, OnePipeElementPerLineWithItsLabelAndHeight) {
    const LineStorage storage = testing_support::with_records_changed(
        testing_support::generated_system(40), [](std::size_t k, LineRecord& record) {
            // One label full of markup shows whether labels are escaped on their way into the
            // attribute.
            if (k == 4) record.label = "B<&\"4>";
        });
    const SewerNetwork network = sewer_network(storage);
    const ProfileSource source = profile_source(storage, network, nullptr);
    const ProfilePage page = plan_profile(source, {"North & south", "<draft>"});
    const std::string svg = profile_svg(source, page);

    const auto labels = all_of(svg, std::regex("data-line=\"([^\"]*)\""));
    ASSERT_EQ(storage.size(), labels.size());
    // Records are numbered from 1 to size(), not from 0.
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        EXPECT_NE(std::find(labels.begin(), labels.end(), xml_escaped(storage.record(k).label)),
                  labels.end());
    }
    EXPECT_NE(svg.find("data-line=\"B&lt;&amp;&quot;4&gt;\""), std::string::npos);
    EXPECT_NE(svg.find(">North &amp; south</text>"), std::string::npos);
    EXPECT_NE(svg.find(">&lt;draft&gt;</text>"), std::string::npos);

    // The wall of each pipe, crown start first and invert start last, in the
    // order of the rows: its drawn height is D times the row's scale.
    const std::regex wall(
        "<polygon class=\"wall\" points=\"[-0-9.]+,([-0-9.]+) \\S+ \\S+ [-0-9.]+,([-0-9.]+)\"");
    std::vector<double> heights;
    for (std::sregex_iterator it(svg.begin(), svg.end(), wall), end; it != end; ++it) {
        // Group 1 is the y of the crown start and group 2 that of the invert start. In SVG y grows
        // downwards, so invert minus crown is positive.
        heights.push_back(std::stod((*it)[2].str()) - std::stod((*it)[1].str()));
    }
    ASSERT_EQ(storage.size() + 1, heights.size());  // the legend's swatch comes first
    std::size_t at = 1;
    ProfileRows rows(source, page);
    for (PageRow row; rows.next(row);) {
        // Walls and pipes are paired by position alone, so this holds only while the writer draws
        // the pipes in the order ProfileRows gives them.
        for (const PagePipe& pipe : row.pipes) {
            // Two coordinates each off by 0.005 differ by 0.01 together and still pass.
            EXPECT_NEAR(storage.result(pipe.line).diameter_m * row.pixels_per_metre_y,
                        heights[at++], 0.011);
        }
    }

    const auto view_box = all_of(svg, std::regex("viewBox=\"0 0 ([0-9.]+) ([0-9.]+)\""), 2);
    ASSERT_EQ(1u, view_box.size());
    for (const char* absent : {"<script", "href", "url(", "@import", "onload"}) {
        EXPECT_EQ(svg.find(absent), std::string::npos) << absent;
    }
    // The word boundaries let words that merely contain these letters through, such as "info".
    EXPECT_FALSE(std::regex_search(svg, std::regex("\\b(nan|inf)\\b", std::regex::icase)));
    // Fonts: the generic families only.
    for (const std::string& family : all_of(svg, std::regex("font-family:([^;}]*)"))) {
        EXPECT_TRUE(family == "sans-serif" || family == "monospace") << family;
    }
    // Without levels, no ground and no manhole.
    EXPECT_EQ(svg.find("class=\"ground\""), std::string::npos);
    EXPECT_EQ(svg.find("class=\"manhole\""), std::string::npos);
    // The same bytes, written a piece at a time or whole.
    std::string pieces;
    std::size_t count = 0;
    write_profile_svg(source, page, [&](std::string_view piece) {
        pieces += piece;
        ++count;
    });
    EXPECT_EQ(svg, pieces);
}

TEST(ProfileSvg, WithLevelsAGroundLineInEveryRowAndAManholeAtEveryNode) {
    const LineStorage storage = testing_support::generated_system(300);
    const SewerNetwork network = sewer_network(storage);
    const auto laid =
        lay_pipes(storage, network, testing_support::generated_ground(storage, network), 1.0);
    const ProfileSource source = profile_source(storage, network, &laid);
    const ProfilePage page = plan_profile(source, {"T", "S"});
    std::size_t pieces = 0;
    std::string svg;
    write_profile_svg(source, page, [&](std::string_view piece) {
        svg += piece;
        ++pieces;
    });
    EXPECT_GT(pieces, 1u);  // written as it is made, not held whole

    std::size_t rows = 0;
    std::size_t nodes = 0;
    ProfileRows made(source, page);
    for (PageRow row; made.next(row);) {
        ++rows;
        // A row of n pipes has n + 1 nodes, counted row by row: 10 pipes in two rows make 12
        // manholes, not 11.
        nodes += row.pipes.size() + 1;
    }
    const std::regex ground("<polyline class=\"ground\" points=\"([^\"]*)\"");
    EXPECT_EQ(rows + 1, all_of(svg, ground).size());  // the legend's first
    // The parentheses are there because all_of returns group 1, which a pattern without a group
    // would not have.
    EXPECT_EQ(nodes + 1, all_of(svg, std::regex("<rect (class=\"manhole\")")).size());
    EXPECT_EQ(storage.size(), all_of(svg, std::regex("data-line=\"([^\"]*)\"")).size());
}

}  // namespace
}  // namespace stormsewer
