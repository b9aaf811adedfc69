// The parameter lines of input_system.dat and the two values derived from
// them: n' of the rainfall curve and eps of the rainfall coefficient.
#include "input/system_parameters.h"

#include <cmath>
#include <limits>
#include <string>

namespace stormsewer {

namespace {

constexpr const char* DATA_HEADING = "DATA FOR THE SYSTEM";
constexpr const char* KS_TEXT = "KS=";
constexpr const char* KS_UNIT = " m^(1/3)/s";
constexpr const char* A_TEXT = "a [mm hour^-n]=";
constexpr const char* N_TEXT = "n [-]=";
constexpr const char* VARIABILITY_TEXT = "Variability of precipitation runoff coefficient [0/1]=";
constexpr const char* V0_TEXT = "First value of v0 [m^3/ha]=";
constexpr const char* TOLERANCE_TEXT = "Tolerance value [-]=";
constexpr const char* LINE_COUNT_TEXT = "Numbers of lines to design [-]=";

// The constants of eps, as the single-precision values nearest to 3.94, 8.21
// and 6.23, widened to double.
constexpr double EPS_CONSTANT = static_cast<double>(3.94f);
constexpr double EPS_LINEAR = static_cast<double>(8.21f);
constexpr double EPS_QUADRATIC = static_cast<double>(6.23f);

// A title or heading line: one text.
std::string read_text_line(InputChannel& file, InputSource& source) {
    std::string text;
    begin_read(source, file);
    read_text(source, text);
    return text;
}

// A value line: the number, then its description, which is not kept.
template <typename Value>
Value read_number_line(InputChannel& file, InputSource& source,
                       bool (*read)(InputSource&, Value&)) {
    Value value = 0;
    read_value_line(file, source, value, read);
    return value;
}

void write_parameters_block(TextChannel& console, const SystemParameters& parameters) {
    write_text(console, DATA_HEADING, Separator::end);
    write_text(console, KS_TEXT, Separator::stay);
    write_single(console, parameters.ks, Separator::stay);
    write_text(console, KS_UNIT, Separator::end);
    write_text(console, A_TEXT, Separator::stay);
    write_single(console, parameters.a, Separator::end);
    write_text(console, N_TEXT, Separator::stay);
    write_single(console, parameters.n, Separator::end);
    write_text(console, VARIABILITY_TEXT, Separator::stay);
    write_single(console, parameters.variability, Separator::end);
    write_text(console, V0_TEXT, Separator::stay);
    write_single(console, parameters.v0, Separator::end);
    write_text(console, TOLERANCE_TEXT, Separator::stay);
    write_double(console, parameters.tolerance, Separator::end);
    write_text(console, LINE_COUNT_TEXT, Separator::stay);
    write_single(console, parameters.line_count, Separator::end);
}

}  // namespace

void read_system_parameters(InputChannel& file, InputSource& source, TextChannel& console,
                            SystemParameters& parameters) {
    // Lines 1 and 2: the titles of the system, kept for its drawing.
    parameters.title_lines[0] = read_text_line(file, source);
    parameters.title_lines[1] = read_text_line(file, source);
    // Lines 3 to 9: one value each, in this order.
    parameters.ks = read_number_line(file, source, read_single);
    parameters.a = read_number_line(file, source, read_single);
    parameters.n = read_number_line(file, source, read_single);
    parameters.variability = read_number_line(file, source, read_single);
    parameters.v0 = read_number_line(file, source, read_single);
    parameters.tolerance = read_number_line(file, source, read_double);
    parameters.line_count = read_number_line(file, source, read_single);
    // Line 10: the heading of the records, not kept; the file stays open after it.
    read_text_line(file, source);

    write_parameters_block(console, parameters);
}

void derive_parameters(SystemParameters& parameters, TextChannel& console) {
    if (parameters.variability == 1.0f) {
        parameters.n_eff = static_cast<float>((4.0 * static_cast<double>(parameters.n)) / 3.0);
    } else {
        parameters.n_eff = parameters.n;
    }
    write_single(console, parameters.n_eff, Separator::end);

    const double n_eff = parameters.n_eff;
    parameters.eps = EPS_CONSTANT - EPS_LINEAR * n_eff + (EPS_QUADRATIC * n_eff) * n_eff;
}

bool line_count_is_valid(float line_count) {
    return std::isfinite(line_count) && line_count >= 1.0f && std::trunc(line_count) == line_count;
}

std::uint64_t records_to_read(float line_count) {
    // 2^64, exact in single precision: every smaller whole N converts.
    constexpr float BEYOND_EVERY_COUNT = 18446744073709551616.0f;
    if (!(line_count >= 1.0f)) return 0;
    if (line_count >= BEYOND_EVERY_COUNT) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(line_count);
}

}  // namespace stormsewer
