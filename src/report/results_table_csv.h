// The results of a designed system as a table for spreadsheets and scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "design/pipe_levels.h"
#include "input/line_storage.h"

namespace stormsewer {

inline constexpr std::string_view RESULTS_TABLE_HEADER =
    "label,kind,length_m,surface_total_m2,diameter_m,fill_ratio,speed_m_s,flow_l_s,slope,"
    "shear_stress_n_m2";
// After those, with the pipes laid on the ground.
inline constexpr std::string_view LEVELS_COLUMNS_HEADER =
    ",ground_up_m,ground_down_m,invert_up_m,invert_down_m,cover_up_m,cover_down_m,drop_m";

// CSV by RFC 4180 with CR LF line ends, handed to `write` a line at a time as
// it is made: the header, then one row per line in file order with the
// values of the summary table at full precision (each the shortest decimal
// that reads back as the same stored value; S tot. in m2 as the single
// nearest to it); with `levels`, the levels of each line to the millimetre.
void write_results_table_csv(const LineStorage& storage, const std::vector<PipeLevels>* levels,
                             const std::function<void(std::string_view)>& write);

// The kind of a line as the table writes it: EXT, INT, MAIN, or the number
// as read for any other kind.
std::string kind_name(std::int16_t kind);

// A CSV field: quoted, inner quotes doubled, when it holds a comma, a quote,
// CR or LF; as it stands otherwise.
std::string csv_field(std::string_view text);

}  // namespace stormsewer
