// The partial-filling geometry of a circular duct, read from
// circular_duct.dat, and its lookups.
#pragma once

#include <string>

#include <array>
#include <cstddef>

#include "text/field_reader.h"
#include "text/input_channel.h"

namespace stormsewer {

inline constexpr const char* DUCT_FILE_NAME = "circular_duct.dat";
inline constexpr int DUCT_ROWS = 100;
inline constexpr int DUCT_COLUMNS = 9;
// The searches stop at row 93 (y/D 0.94), where a circular pipe carries the
// most: a fuller pipe carries less, so a filling above it is never chosen.
inline constexpr int LAST_SEARCHED_ROW = 93;

// Column numbers as in the file, counted from 1.
enum DuctColumn : int {
    FILL_RATIO = 1,        // y/D
    AREA_RATIO = 2,        // A/D^2
    RADIUS_RATIO = 4,      // RH/D
    CONVEYANCE_RATIO = 7,  // A RH^(2/3) / D^(8/3)
    VELOCITY_FACTOR = 8,
};

struct DuctTable {
    std::array<std::array<float, DUCT_COLUMNS>, DUCT_ROWS> values{};
    // Columns whose values through the searched rows are finite and never
    // fall from one row to the next, as last told by note_rising_columns;
    // whoever changes values afterwards tells it again. A column not marked
    // is searched row by row.
    std::array<bool, DUCT_COLUMNS> rising{};

    float at(int row, int column) const {
        return values[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)];
    }
};

// Loads the 900 values; false when the file cannot be opened or its data ends
// before the 900th value.
// `open_failure`, when given, gets why the file could not be opened or read.
bool read_duct_table(DuctTable& table, InputSource& source, std::string* open_failure = nullptr);
// The same reading on a channel already open (or not open); the caller
// closes it.
bool read_duct_values(DuctTable& table, InputSource& source, InputChannel& file);

// Marks the columns of the table that rise through the searched rows.
void note_rising_columns(DuctTable& table);

// The highest row among rows 0..93 whose value is nearest to the target.
// A rising column is searched by halves, any other row by row.
int nearest_row(const DuctTable& table, int column, float target);
// The same row found by comparing the difference of every searched row.
int nearest_row_by_rows(const DuctTable& table, int column, float target);
// Nearest integer to 100 y/D, halves to even; held to 0..99 (not a number: 0).
int row_of_fill(float fill_ratio);
// Nearest integer to 100 y/D - 1, halves to even; held to 0..99.
int row_of_chosen_fill(float fill_ratio);

}  // namespace stormsewer
