// Numeric masks: rows of numbers written through a text of "#", "." and
// blanks, each field right-aligned with a fixed number of decimals.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "text/field_renderer.h"
#include "text/free_format.h"
#include "text/text_channel.h"

namespace stormsewer {

enum class Precision { single, double_precision };

struct NumericMask {
    std::string_view text;
    std::size_t position = 0;
    bool in_use = false;
};

void start_mask(NumericMask& mask, std::string_view text);
void write_masked(TextChannel& channel, NumericMask& mask, double value, Precision precision,
                  bool last);
void finish_mask(TextChannel& channel, NumericMask& mask);

// One value of a masked row.
struct MaskValue {
    double value;
    Precision precision;
};
inline MaskValue single_value(float value) { return {value, Precision::single}; }
inline MaskValue double_value(double value) { return {value, Precision::double_precision}; }

// A whole masked row: start_mask, every value (the last one ends the line),
// finish_mask.
void write_masked_row(TextChannel& channel, std::string_view mask,
                      std::initializer_list<MaskValue> values);

}  // namespace stormsewer
