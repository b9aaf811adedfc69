// The answers of the automatic design, from the questions and the views of
// their lines alone: the candidates of each line from the diameters accepted
// upstream, the confirmation within the largest filling, and the diameters
// of the speed mode that would fill too much.
#include "driver/automatic_answers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "design/speed_design.h"
#include "support/file_bytes.h"

namespace stormsewer {
namespace {

using Q = Question;

LineRecord line_of_kind(std::int16_t kind, std::size_t k) {
    LineRecord record;
    record.label = "L" + std::to_string(k);
    record.kind = kind;
    return record;
}

// The questions of one line at fixed slope, as the dialog puts them: each
// diameter but `accepted` is refused at the confirmation by a filling above
// the limit, then `accepted` is confirmed.
void design_at_slope(AutomaticAnswers& answers, const LineRecord& record, float accepted) {
    const LineView overfull{&record, nullptr, 0, 0.99f};
    const LineView within{&record, nullptr, 0, 0.5f};
    ASSERT_EQ(answers.answer({Q::fixed_slope, within}), 0.004f);
    float d = *answers.answer({Q::first_diameter, within});
    while (d != accepted) {
        ASSERT_LT(d, accepted) << record.label << ": the diameter is not a candidate";
        ASSERT_EQ(answers.answer({Q::confirmation, overfull}), 0.0f);
        d = *answers.answer({Q::change_of_diameter, overfull});
    }
    ASSERT_EQ(answers.answer({Q::confirmation, within}), 1.0f);
}

AutomaticDesign at_slope() {
    AutomaticDesign design;
    design.mode = DesignMode::slope;
    design.fixed_value = 0.004f;
    return design;
}

struct UpstreamCase {
    const char* name;
    std::vector<std::pair<std::int16_t, float>> designed;  // kind and accepted diameter
    std::int16_t kind;                                     // of the line designed next
    float first_candidate;
};

const std::vector<UpstreamCase> UPSTREAM_CASES = {
    {"ExtLineTakesTheSmallest", {{EXT, 1.2f}}, EXT, 0.3f},
    {"IntLineFromItsBranchStart", {{EXT, 1.4f}, {EXT, 0.6f}, {INT, 0.9f}}, INT, 0.9f},
    {"IntLineBeforeAnyExtFromLineOne", {{INT, 0.7f}}, INT, 0.7f},
    {"MainLineFromLineOne", {{EXT, 1.1f}, {EXT, 0.5f}, {INT, 0.6f}}, MAIN, 1.1f},
    {"OtherKindLikeMain", {{EXT, 0.9f}, {EXT, 0.5f}}, 5, 0.9f},
    // A line that refused smaller diameters first keeps the one confirmed.
    {"ConfirmedDiameterNotTheFirstTried", {{EXT, 0.3f}, {INT, 0.8f}}, INT, 0.8f},
};

class AutomaticUpstream : public ::testing::TestWithParam<UpstreamCase> {};

TEST_P(AutomaticUpstream, CandidatesAreAtLeastEveryDiameterAcceptedUpstream) {
    const UpstreamCase& c = GetParam();
    AutomaticAnswers answers(at_slope());
    for (std::size_t j = 0; j < c.designed.size(); ++j) {
        const LineRecord record = line_of_kind(c.designed[j].first, j + 1);
        design_at_slope(answers, record, c.designed[j].second);
    }
    const LineRecord record = line_of_kind(c.kind, c.designed.size() + 1);
    const LineView view{&record, nullptr, 0, 0.5f};
    EXPECT_EQ(answers.answer({Q::fixed_slope, view}), 0.004f);
    EXPECT_EQ(answers.answer({Q::first_diameter, view}), c.first_candidate);
    // Every further diameter question takes the next candidate up.
    float previous = c.first_candidate;
    while (true) {
        float next = 0;
        try {
            next = *answers.answer({Q::change_of_diameter, view});
        } catch (const RunStopped& stopped) {
            EXPECT_EQ(stopped.message, "no diameter of the catalogue gives line " + record.label +
                                           " a y/D of at most 0.85 (the largest tried is 3 m)");
            break;
        }
        EXPECT_GT(next, previous);
        previous = next;
    }
    EXPECT_EQ(previous, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AutomaticUpstream, ::testing::ValuesIn(UPSTREAM_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(AutomaticAnswers, ConfirmsOnlyWithinTheLargestFilling) {
    AutomaticDesign design;
    design.max_fill = 0.7f;
    AutomaticAnswers answers(design);
    const LineRecord record = line_of_kind(EXT, 1);
    const std::pair<float, float> cases[] = {{0.69f, 1}, {0.7f, 1}, {0.71f, 0}, {NAN, 0}};
    for (const auto& [fill, confirmation] : cases) {
        const LineView view{&record, nullptr, 0, fill};
        EXPECT_EQ(answers.answer({Q::confirmation, view}), confirmation) << fill;
        if (!std::isnan(fill)) {
            EXPECT_EQ(answers.answer({Q::not_converging, view}), fill);
            EXPECT_EQ(answers.answer({Q::chosen_fill, view}), fill);
        }
    }
    EXPECT_EQ(answers.answer(Q::fill_too_high), 1.0f);
    EXPECT_EQ(answers.answer(Q::menu), 1.0f);
    EXPECT_EQ(answers.answer(Q::pause), 0.0f);
}

TEST(AutomaticAnswers, SpeedModeSkipsDiametersThatWouldFillAboveTheLimit) {
    DuctTable table;
    InputSource source;
    InputChannel file = memory_input(testing_support::shipped_bytes("circular_duct.dat"));
    ASSERT_TRUE(read_duct_values(table, source, file));
    AutomaticDesign design;
    design.fixed_value = 1;
    AutomaticAnswers answers(design);
    const LineRecord record = line_of_kind(EXT, 1);
    const LineView view{&record, &table, 0.2f, 0};  // A' of the line, m^2
    answers.answer({Q::fixed_speed, view});
    const float d = *answers.answer({Q::speed_diameter, view});
    // The diameter given fills at most 0.85; the next smaller one would not.
    auto fill_of = [&](float diameter) {
        return table.at(speed_row(0.2f, table, diameter).row, FILL_RATIO);
    };
    EXPECT_LE(fill_of(d), 0.85f);
    const auto smaller = std::find(design.diameters.begin(), design.diameters.end(), d);
    ASSERT_NE(smaller, design.diameters.begin());
    EXPECT_GT(fill_of(*(smaller - 1)), 0.85f);
}

}  // namespace
}  // namespace stormsewer
