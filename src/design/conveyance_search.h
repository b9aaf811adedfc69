// What the shear-stress and slope modes share: Z = Q / (KS i^(1/2)) and its
// ratio to D^(8/3), the search of that ratio in the conveyance column, the
// flow section of a row, and the headings of a line.
#pragma once

#include "design/line_design.h"
#include "hydrology/storage_iteration.h"
#include "text/output_channels.h"
#include "text/text_channel.h"

namespace stormsewer {

struct ConveyanceTarget {
    float z = 0;        // Q/(KS i^(1/2)), m^(8/3)
    float z_ratio = 0;  // Z/D^(8/3), the value searched
};

ConveyanceTarget conveyance_target(float q, const LineDesign& design,
                                   const SystemParameters& parameters);

// A = D x A/D^2 x D.
float section_of(const LineDesign& design);

// RH/D and A/D^2 of the row; its section goes to apply_section.
void apply_row_section(StorageIteration& iteration, const LineContext& line, int row,
                       LineDesign& design);

// The row nearest to Z/D^(8/3) gives y/D, RH/D and A/D^2; its section goes
// to apply_section.
void apply_conveyance_row(StorageIteration& iteration, const LineContext& line, float z_ratio,
                          LineDesign& design);

// The headings of a line as fixed runs: on the console a blank line, the
// four heading lines and a blank line; in the report a blank line and the
// title, then after the fixed value (followed by `after_value`: it stays on
// the line when a unit comes after it) the unit, a blank line and the four
// heading lines.
struct LineHeadings {
    FixedTexts console;
    FixedTexts report_title;
    Separator after_value;
    FixedTexts report_headings;
};

void write_line_headings(OutputChannels& channels, LineHeadings& headings, float fixed_value);

}  // namespace stormsewer
