// The partial-filling geometry of a circular duct in dimensionless form, and
// the text of circular_duct.dat built from it: 100 rows, y/D = 0.01 to 1.
//
// With theta the central angle of the wetted arc, theta = 2 acos(1 - 2 y/D):
//   A/D^2 = (theta - sin theta) / 8        P/D = theta / 2
//   RH/D  = (theta - sin theta) / (4 theta) B/D = sin(theta / 2)
// The sines come from the quarter angle, whose sine and cosine are sqrt(y/D)
// and sqrt(1 - y/D): sin(theta/2) = 2 sqrt(y/D) sqrt(1 - y/D), cos(theta/2) =
// 1 - 2 y/D, and sin theta = 2 sin(theta/2) cos(theta/2). So the half-full and
// the full pipe have sin theta = 0 exactly, and the full pipe a free-surface
// width of 0, with no rounding remainder of a sine of pi or 2 pi.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "design/hydraulic_constants.h"

namespace stormsewer {

inline constexpr int DUCT_TABLE_ROWS = 100;
inline constexpr int DUCT_TABLE_COLUMNS = 9;
// A RH^(2/3) / D^(8/3) of the full pipe: A/D^2 = pi/4, RH/D = 1/4.
inline const double FULL_CONVEYANCE_RATIO = std::numbers::pi / 4.0 * std::pow(0.25, TWO_THIRDS);
// Every value is written with this many significant digits, more than the
// nine that tell single-precision values apart.
inline constexpr int DUCT_TABLE_DIGITS = 10;
inline constexpr const char* DUCT_TABLE_LINE_END = "\r\n";

// One row of the table; the fields in the order of the columns 1 to 9.
struct DuctGeometryRow {
    double fill_ratio = 0;              // 1: y/D
    double area_ratio = 0;              // 2: A/D^2
    double wetted_perimeter_ratio = 0;  // 3: P/D
    double radius_ratio = 0;            // 4: RH/D
    double surface_width_ratio = 0;     // 5: B/D
    double flow_ratio = 0;              // 6: Q/Qfull
    double conveyance_ratio = 0;        // 7: A RH^(2/3) / D^(8/3)
    double velocity_factor = 0;         // 8: 1, the roughness does not vary with the filling
    double speed_ratio = 0;             // 9: v/vfull

    std::array<double, DUCT_TABLE_COLUMNS> columns() const {
        return {fill_ratio,       area_ratio,          wetted_perimeter_ratio,
                radius_ratio,     surface_width_ratio, flow_ratio,
                conveyance_ratio, velocity_factor,     speed_ratio};
    }
};

// y/D of row r (0 to 99): (r + 1) / 100, so that the row of a typed y/D is
// 100 y/D - 1.
inline double fill_ratio_of_row(int row) { return (row + 1) / 100.0; }

inline DuctGeometryRow duct_geometry_row(double fill_ratio) {
    const double y = fill_ratio;
    const double theta = 2.0 * std::acos(1.0 - 2.0 * y);
    const double half_sine = 2.0 * std::sqrt(y) * std::sqrt(1.0 - y);
    const double sine = 2.0 * half_sine * (1.0 - 2.0 * y);
    const double segment = theta - sine;

    DuctGeometryRow row;
    row.fill_ratio = y;
    row.area_ratio = segment / 8.0;
    row.wetted_perimeter_ratio = theta / 2.0;
    row.radius_ratio = segment / (4.0 * theta);
    row.surface_width_ratio = half_sine;
    row.conveyance_ratio = row.area_ratio * std::pow(row.radius_ratio, TWO_THIRDS);
    row.flow_ratio = row.conveyance_ratio / FULL_CONVEYANCE_RATIO;
    row.velocity_factor = 1.0;
    row.speed_ratio = std::pow(row.radius_ratio / 0.25, TWO_THIRDS);
    return row;
}

// A value in fixed notation with DUCT_TABLE_DIGITS significant digits
// (0.01 is "0.01000000000"), whatever the locale.
inline void append_table_value(std::string& text, double value) {
    char digits[512];  // room for the fixed form of any finite double
    if (value == 0.0) {
        text += '0';
        return;
    }
    // The decimal exponent, from the scientific form rounded to the digits kept.
    auto scientific = std::to_chars(digits, digits + sizeof digits, value,
                                    std::chars_format::scientific, DUCT_TABLE_DIGITS - 1);
    int exponent = 0;
    const char* mark = digits;
    while (mark < scientific.ptr && *mark != 'e') ++mark;
    if (mark < scientific.ptr) {
        const char* start = mark + 1;
        if (*start == '+') ++start;
        std::from_chars(start, scientific.ptr, exponent);
    }
    const int decimals = exponent < DUCT_TABLE_DIGITS - 1 ? DUCT_TABLE_DIGITS - 1 - exponent : 0;
    auto fixed =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    text.append(digits, fixed.ptr);
}

// The whole of circular_duct.dat: one row a line, nine values separated by
// blanks, every line ended by CR LF.
inline std::string duct_table_text() {
    std::string text;
    for (int r = 0; r < DUCT_TABLE_ROWS; ++r) {
        const auto columns = duct_geometry_row(fill_ratio_of_row(r)).columns();
        for (int c = 0; c < DUCT_TABLE_COLUMNS; ++c) {
            if (c > 0) text += ' ';
            append_table_value(text, columns[static_cast<std::size_t>(c)]);
        }
        text += DUCT_TABLE_LINE_END;
    }
    return text;
}

}  // namespace stormsewer
