// The circular duct table: 900 values read one at a time in row order, the
// search of a column for the value nearest to a ratio, and the row of a
// filling ratio.
#include "input/duct_table.h"

#include <cmath>

namespace stormsewer {

namespace {

constexpr int SEARCHED_ROWS = LAST_SEARCHED_ROW + 1;

// A real row number held inside the table; a NaN holds to the first row.
// The check is made on the double so that no out-of-range value is ever
// converted to an integer.
int held_row(double row) {
    if (!(row >= 0.0)) return 0;
    if (row > DUCT_ROWS - 1) return DUCT_ROWS - 1;
    return static_cast<int>(row);
}

}  // namespace

bool read_duct_values(DuctTable& table, InputSource& source, InputChannel& file) {
    bool complete = true;
    for (auto& row : table.values) {
        for (float& value : row) {
            // Each value is a read of its own: the layout of the lines does
            // not matter, only the order of the values.
            begin_read(source, file);
            complete &= read_single(source, value);
        }
    }
    return complete;
}

bool read_duct_table(DuctTable& table, InputSource& source, std::string* open_failure) {
    InputChannel file;
    open_input(file, DUCT_FILE_NAME);
    if (open_failure != nullptr) *open_failure = file.failure;
    const bool complete = read_duct_values(table, source, file);
    const bool opened = file.is_open();
    close_channel(file);
    return opened && complete;
}

int nearest_row(const DuctTable& table, int column, float target) {
    // Differences rounded to single precision: values that differ only
    // beyond it are equally near.
    float difference[SEARCHED_ROWS];
    for (int r = 0; r < SEARCHED_ROWS; ++r) {
        difference[r] = static_cast<float>(
            std::fabs(static_cast<double>(target) - static_cast<double>(table.at(r, column))));
    }
    // "Not greater" rather than "less": of equal differences the later row
    // wins, and a difference that is not a number takes over (and so does
    // every row after it).
    float best = difference[0];
    int row = 0;
    for (int r = 0; r < SEARCHED_ROWS; ++r) {
        if (!(difference[r] > best)) {
            row = r;
            best = difference[r];
        }
    }
    return row;
}

int row_of_fill(float fill_ratio) {
    // The product stays in double; nearbyint rounds halves to even.
    return held_row(std::nearbyint(100.0 * static_cast<double>(fill_ratio)));
}

int row_of_chosen_fill(float fill_ratio) {
    // The difference is rounded to single precision before the row is taken.
    const float row = static_cast<float>(100.0 * static_cast<double>(fill_ratio) - 1.0);
    return held_row(std::nearbyint(static_cast<double>(row)));
}

}  // namespace stormsewer
