// The results of a designed system as a table for spreadsheets and scripts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/line_storage.h"

namespace stormsewer {

inline constexpr std::string_view RESULTS_TABLE_HEADER =
    "label,kind,length_m,surface_total_m2,diameter_m,fill_ratio,speed_m_s,flow_l_s,slope,"
    "shear_stress_n_m2";

// CSV by RFC 4180 with CR LF line ends: the header, then one row per line in
// file order with the values of the summary table at full precision (each the
// shortest decimal that reads back as the same stored value).
std::string results_table_csv(const LineStorage& storage);

// The kind of a line as the table writes it: EXT, INT, MAIN, or the number
// as read for any other kind.
std::string kind_name(std::int16_t kind);

// A CSV field: quoted, inner quotes doubled, when it holds a comma, a quote,
// CR or LF; as it stands otherwise.
std::string csv_field(std::string_view text);

}  // namespace stormsewer
