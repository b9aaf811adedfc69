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

// Renders one value in one field by the mask rules (sign bit, INF/NAN,
// 16 significant digits of the exact value then half-up to D decimals, the
// "%" overflow forms and the exponent form).
std::string_view render_field(double value, const MaskField& field, NumberText& out);
// The same rendering always through the value's decimal expansion, never by
// the quick integer path that render_field takes where it can; the two agree
// on every value.
std::string_view render_field_by_expansion(double value, const MaskField& field,
                                           NumberText& out);

// Room render_field_quick may write at its destination.
inline constexpr std::size_t QUICK_FIELD_ROOM = 64;
// The quick integer path alone, straight into `out`: the length written, the
// same characters as the expansion gives; 0, with nothing decided, where
// only the expansion can tell (very large or small magnitudes, a rounding on
// its bound, INF and NAN, very wide fields, the exponent form).
std::size_t render_field_quick(double value, const MaskField& field, char* out);

}  // namespace stormsewer
