// The field renderer of the numeric masks: one value in one field of P
// integer positions and D decimals.
#pragma once

#include <cstddef>
#include <cstdint>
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
std::string_view render_field_by_expansion(double value, const MaskField& field, NumberText& out);

// Room render_field_quick may write at its destination.
inline constexpr std::size_t QUICK_FIELD_ROOM = 64;
// The quick integer path alone, straight into `out`: the length written, the
// same characters as the expansion gives; 0, with nothing decided, where
// only the expansion can tell (very large or small magnitudes, a rounding on
// its bound, INF and NAN, very wide fields, the exponent form).
std::size_t render_field_quick(double value, const MaskField& field, char* out);

// What the quick path last wrote for one value: its characters without the
// padding, and what decides whether they serve another field. The same
// value in a field of the same decimals but another width differs only in
// its padding (the console and the report write one row through masks that
// differ so).
struct QuickFieldMemo {
    bool holds = false;
    std::uint64_t bits = 0;  // the value's
    int decimals = 0;
    bool has_point = false;
    bool negative = false;
    bool lone_zero = false;
    int needed = 0;  // integer digits and sign
    int integer_digits = 0;
    std::size_t length = 0;  // of the characters after the padding
    char characters[QUICK_FIELD_ROOM];
};

// render_field_quick through a memo: where the memo holds the same value
// for a field of the same decimals, and the value fits this field as it
// fitted that one, its characters are padded anew; otherwise the value is
// rendered and the memo holds it afterwards (or nothing, where the quick
// path does not decide). The same result as render_field_quick either way.
std::size_t render_field_quick(double value, const MaskField& field, char* out,
                               QuickFieldMemo& memo);

}  // namespace stormsewer
