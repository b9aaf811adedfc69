// The field renderer of the numeric masks: one value in one field of P
// integer positions and D decimals.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/free_format.h"

namespace stormsewer {

// One field of a mask: P integer positions, D decimals, with or without point.
struct MaskField {
    int integer_positions = 0;
    int decimals = 0;
    bool has_point = false;
};

// The characters a value takes in the field when it fits.
constexpr int field_width(const MaskField& field) {
    return field.integer_positions + (field.has_point ? 1 + field.decimals : 0);
}

// Renders one value in one field by the mask rules (sign bit, INF/NAN,
// 16 significant digits of the exact value then half-up to D decimals, the
// "%" overflow forms and the exponent form), through the value's exact
// decimal expansion.
std::string_view render_field(double value, const MaskField& field, NumberText& out);

}  // namespace stormsewer
