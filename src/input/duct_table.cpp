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

// The difference rounded to single precision: values that differ only
// beyond it are equally near.
float difference_to(float target, float value) {
    return static_cast<float>(std::fabs(static_cast<double>(target) - static_cast<double>(value)));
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
    note_rising_columns(table);
    return complete;
}

void note_rising_columns(DuctTable& table) {
    for (int column = 1; column <= DUCT_COLUMNS; ++column) {
        bool rising = true;
        for (int r = 0; r < SEARCHED_ROWS && rising; ++r) {
            const float value = table.at(r, column);
            rising = std::isfinite(value) && (r == 0 || table.at(r - 1, column) <= value);
        }
        table.rising[static_cast<std::size_t>(column - 1)] = rising;
    }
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

int nearest_row_by_rows(const DuctTable& table, int column, float target) {
    // "Not greater" rather than "less": of equal differences the later row
    // wins, and a difference that is not a number takes over (and so does
    // the row after it).
    float best = difference_to(target, table.at(0, column));
    int row = 0;
    for (int r = 1; r < SEARCHED_ROWS; ++r) {
        const float difference = difference_to(target, table.at(r, column));
        if (!(difference > best)) {
            row = r;
            best = difference;
        }
    }
    return row;
}

int nearest_row(const DuctTable& table, int column, float target) {
    if (!table.rising[static_cast<std::size_t>(column - 1)] || std::isnan(target)) {
        return nearest_row_by_rows(table, column, target);
    }
    // In a rising column of finite values no difference is a NaN, and as
    // subtraction and rounding keep order the differences never grow up to
    // the first row whose value is not below the target and never fall from
    // it on. The nearest rows are then the one before it or a run of equal
    // differences starting at it, whose last row is the one taken.
    int low = 0;
    int high = SEARCHED_ROWS;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (table.at(middle, column) < target) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == SEARCHED_ROWS) return SEARCHED_ROWS - 1;
    const float best = difference_to(target, table.at(low, column));
    if (low > 0 && difference_to(target, table.at(low - 1, column)) < best) return low - 1;
    int row = low;
    while (row + 1 < SEARCHED_ROWS && !(difference_to(target, table.at(row + 1, column)) > best)) {
        ++row;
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
