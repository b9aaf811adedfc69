/*
 * Builds the text of a SWMM 5 input file in memory, section by section, and returns it as one
 * string. swmm_input first works out what several sections share: the Nodes, with every ID and
 * junction level, and the storm's intensities with their peak. The append functions then each add
 * their sections to the same string. Sections refer to one another by ID, and they agree because
 * all of them take their IDs from that one Nodes or from the constants below. Lines count from 1,
 * so line k is entry k - 1 of every vector, and `levels` must cover every line.
 */
#include "report/swmm_input.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "report/schematic_plan.h"
#include "text/shortest_decimal.h"

namespace stormsewer {

namespace {

// LF: the engine keeps a CR in the title lines it prints.
constexpr std::string_view LINE_END = "\n";
// Not a separator by is_separator, so a replaced character needs no second look. It also joins the
// number that unique adds to an ID already taken.
constexpr char ID_REPLACEMENT = '_';
constexpr std::string_view OUTFALL_SUFFIX = "_outfall";
// A subcatchment's outlet may name a node or a subcatchment: their IDs differ.
constexpr std::string_view SURFACE_SUFFIX = "_surface";
// Written as the gage's name and again in each subcatchment row, which finds its rain by it.
constexpr std::string_view GAGE_ID = "storm";
// Names the series both in the gage's Source column and on every row of the series itself.
constexpr std::string_view STORM_SERIES_ID = "design_storm";
constexpr std::size_t TITLE_LIMIT = 256;  // bytes of a title line kept

// The surface of a line: PHI of it impervious and without depression
// storage, the rest pervious and taking in every drop, so that PHI of the
// rain runs off; the water runs over a short, smooth, moderately steep path,
// so that it reaches the junction within a minute or two.
constexpr double OVERLAND_FLOW_LENGTH_M = 10;
// In per cent, as the %Slope column takes it, not as a ratio like the slopes of the pipes.
constexpr double SURFACE_SLOPE_PERCENT = 2;
constexpr double IMPERVIOUS_N = 0.013;
constexpr double PERVIOUS_N = 0.1;
// The pervious part infiltrates at this many times the storm's highest
// intensity, so it never runs off.
constexpr double INFILTRATION_OVER_PEAK = 2;
// The infiltration rows give the same rate as highest and lowest, which makes the Horton curve
// flat: neither this decay nor the drying time changes the rate.
constexpr double HORTON_DECAY_PER_H = 4;
constexpr double HORTON_DRYING_DAYS = 7;

// How long the simulation goes on after the rain: long enough for the water
// to travel the longest path to an outfall several times over, and an hour
// at least, in whole hours.
constexpr double DRAIN_TRAVEL_TIMES = 3;
// Used for a line whose result has no finite speed above zero, so that the division by speed stays
// defined.
constexpr double SPEED_WITHOUT_DESIGN_M_S = 1;
constexpr int MINUTES_PER_HOUR = 60;
constexpr int MINUTES_PER_DAY = 1440;

// A junction reaches the ground, and stands this much over the highest crown
// that meets there where a line arrives higher than the ground (the ground
// at its end was given above the ground where the next line starts), or
// where the cover is thinner: the engine would raise it with a warning.
constexpr double CROWN_CLEARANCE_M = 0.001;

// Shared by as_written and elevation. The two must round alike, or the offsets would no longer add
// up to the levels in the file.
constexpr int ELEVATION_DECIMALS = 4;
constexpr int LENGTH_DECIMALS = 3;
constexpr int AREA_HA_DECIMALS = 6;
constexpr int PERCENT_DECIMALS = 4;
constexpr int ROUGHNESS_DECIMALS = 6;
constexpr int INTENSITY_DECIMALS = 4;

using Row = std::vector<std::string>;

// A section: its heading, the comment lines under it, then rows whose
// columns are padded to their widest field; the first row may be a comment
// naming the columns.
void append_section(std::string& file, std::string_view heading,
                    const std::vector<std::string>& comments, const std::vector<Row>& rows) {
    file.append(heading).append(LINE_END);
    for (const std::string& comment : comments) file.append(";; ").append(comment).append(LINE_END);
    std::vector<std::size_t> widths;
    for (const Row& row : rows) {
        // Rows of one section may differ in length, so the list of widths grows to the longest.
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        // The last field of a row is not measured: nothing follows it, so it needs no padding, and
        // a long one does not widen the column for the other rows.
        for (std::size_t column = 0; column + 1 < row.size(); ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    for (const Row& row : rows) {
        std::string text;
        for (std::size_t column = 0; column < row.size(); ++column) {
            text += row[column];
            // The difference cannot fall below zero, because every field that is padded here was
            // measured above. In a column 5 wide, a field of 2 characters gets 5 - 2 + 2 = 5
            // blanks.
            if (column + 1 < row.size()) text.append(widths[column] - row[column].size() + 2, ' ');
        }
        file.append(text).append(LINE_END);
    }
    file.append(LINE_END);
}

// Takes an unsigned char on purpose: as a signed char, each byte of a UTF-8 letter would be
// negative, pass the test `<= ' '` and be replaced.
bool is_separator(unsigned char character) {
    return character <= ' ' || character == 127 || character == ';' || character == '"';
}

// The letters as the engine compares them: ASCII letters without case.
std::string engine_key(std::string_view id) {
    // The result serves only for comparing; the ID in the file keeps the case of its label. Bytes
    // outside a to z stay as they are, whatever the locale.
    std::string key(id);
    for (char& character : key) {
        if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 32);
    }
    return key;
}

// IDs of one kind of object, each new to the engine.
class IdSet {
public:
    // The insert both asks whether the key is free and takes it. After "A1" and "a1", which came
    // out as "A1" and "a1_2", another "A1" finds A1 and A1_2 taken and becomes "A1_3".
    std::string unique(const std::string& base) {
        std::string id = base;
        for (int suffix = 2; !keys_.insert(engine_key(id)).second; ++suffix) {
            id = base + ID_REPLACEMENT + std::to_string(suffix);
        }
        return id;
    }

private:
    // Holds keys from engine_key, not the IDs themselves, so that two IDs that differ only in case
    // collide.
    std::unordered_set<std::string> keys_;
};

// Trims, cuts and then replaces, so "  MH 12;a " gives "MH_12_a". Two labels may still give the
// same ID; swmm_line_ids passes each through an IdSet to part them.
std::string id_from_label(std::string_view label, std::size_t k) {
    const std::size_t first = label.find_first_not_of(" \t");
    const std::size_t last = label.find_last_not_of(" \t");
    std::string id = first == std::string_view::npos
                         ? std::string()
                         : std::string(label.substr(first, last - first + 1));
    if (id.size() > SWMM_ID_LIMIT) {
        // Cut where a character starts, not inside a UTF-8 sequence.
        std::size_t end = SWMM_ID_LIMIT;
        while (end > 0 && (static_cast<unsigned char>(id[end]) & 0xC0) == 0x80) --end;
        id.resize(end);
    }
    for (char& character : id) {
        if (is_separator(static_cast<unsigned char>(character))) character = ID_REPLACEMENT;
    }
    // An ID stands first on its row in many sections, where an opening bracket would be read as a
    // section heading.
    if (!id.empty() && id.front() == '[') id.front() = ID_REPLACEMENT;
    if (id.empty()) id = "line_" + std::to_string(k);
    return id;
}

// A title line the engine keeps as it stands: control characters as blanks,
// cut to a length well within its line, and one that would read as a
// comment or a section heading made plain text.
std::string title_line(std::string_view line) {
    std::string title(line.substr(0, std::min(line.size(), TITLE_LIMIT)));
    while (!title.empty() && (static_cast<unsigned char>(title.back()) & 0xC0) == 0x80) {
        title.pop_back();
    }
    for (char& character : title) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < ' ' || byte == 127) character = ' ';
    }
    const std::size_t first = title.find_first_not_of(' ');
    // The test is on the first character that is not a blank, so an indented line is caught too: "
    // [x]" becomes "  _x]".
    if (first != std::string::npos && (title[first] == ';' || title[first] == '[')) {
        title[first] = ID_REPLACEMENT;
    }
    return title;
}

// A level as written, to the decimals of the file: offsets are formed from
// levels as written, so that the engine, adding them up, finds the levels
// written.
double as_written(double metres) {
    // With an invert of 98.80006 over a junction at 98.76544, the plain difference 0.03462 is
    // written 0.0346, and the engine gets 98.7654 + 0.0346 = 98.8000 where the level reads
    // 98.8001. Rounded first, the levels give 0.0347, which adds up.
    const double scale = std::pow(10.0, ELEVATION_DECIMALS);
    return std::round(metres * scale) / scale;
}
std::string elevation(double metres) { return fixed_decimal(metres, ELEVATION_DECIMALS); }
std::string length(double metres) { return fixed_decimal(metres, LENGTH_DECIMALS); }

// "H:MM" of a whole number of minutes.
std::string clock_time(int minutes) {
    // 65 minutes give "1:05". The hours are not wrapped at a day, so 1500 minutes give "25:00",
    // and a caller that wants the time of day has to take the remainder first.
    const int within = minutes % MINUTES_PER_HOUR;
    return std::to_string(minutes / MINUTES_PER_HOUR) + (within < 10 ? ":0" : ":") +
           std::to_string(within);
}

// "MM/DD/YYYY" of the day that many days after 1 January 2000.
std::string calendar_date(int days) {
    // Takes off whole years, then whole months; `days` must not be negative. Day 60 leaves 29
    // after January and 0 after the 29 days of February 2000, which gives "03/01/2000".
    int year = 2000;
    const auto year_days = [](int y) {
        return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 ? 366 : 365;
    };
    while (days >= year_days(year)) days -= year_days(year++);
    // Filled in after the years are counted off, because the length of February depends on the
    // year reached.
    int month_days[] = {31, year_days(year) == 366 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30,
                        31};
    int month = 0;
    while (days >= month_days[month]) days -= month_days[month++];
    std::string date;
    // Month and day are counted from 0 up to here, and from 1 in the date.
    for (const int part : {month + 1, days + 1}) {
        if (part < 10) date += '0';
        date.append(std::to_string(part)).append("/");
    }
    return date.append(std::to_string(year));
}

// The longest time, in minutes, the water takes from a line's upstream end to
// its outfall at the designed speeds.
double longest_travel_minutes(const LineStorage& storage, const SewerNetwork& network) {
    // Seconds from the upstream end of each line to its outfall, filled from the last line back. A
    // line flows only into a later one, so the entry it adds to its own time is already there when
    // it is read.
    std::vector<double> to_outfall_s(storage.size(), 0);
    double longest = 0;
    for (std::size_t k = storage.size(); k >= 1; --k) {
        const double speed = storage.result(k).speed_ms;
        const double length_m = storage.record(k).length_m;
        // A length that is not a positive number counts as no distance and so adds no time, as in
        // the schematic plan.
        double seconds = (std::isfinite(length_m) && length_m > 0 ? length_m : 0) /
                         (std::isfinite(speed) && speed > 0 ? speed : SPEED_WITHOUT_DESIGN_M_S);
        // A line of 140 s that flows into one of 100 s from its outfall is 240 s away from it.
        if (!network.is_outfall(k)) seconds += to_outfall_s[network.downstream(k) - 1];
        to_outfall_s[k - 1] = seconds;
        longest = std::max(longest, seconds);
    }
    return longest / 60;
}

// For a storm of 90 minutes and a longest path of 25, the drain time is the larger of 60 and 3 x
// 25 = 75; the total of 165 minutes is rounded up to 180.
int simulated_minutes(const LineStorage& storage, const SewerNetwork& network,
                      const DesignStorm& storm) {
    const double drain = std::max<double>(
        MINUTES_PER_HOUR, DRAIN_TRAVEL_TIMES * longest_travel_minutes(storage, network));
    const double total = storm.duration_min + drain;
    return static_cast<int>(std::ceil(total / MINUTES_PER_HOUR)) * MINUTES_PER_HOUR;
}

// The names and junction levels that more than one section needs, worked out once. Each list has
// one entry per line, and the junction of a line is the one at its upstream end, named like the
// line.
struct Nodes {
    std::vector<std::string> line_ids;
    std::vector<std::string> outfall_ids;  // empty for a line that flows into another
    std::vector<std::string> surface_ids;  // the subcatchment of each line
    std::vector<double> junction_invert;   // the lowest invert at each line's upstream end
    std::vector<double> junction_top;      // the ground there, or over the highest crown
};

Nodes network_nodes(const LineStorage& storage, const SewerNetwork& network,
                    const std::vector<PipeLevels>& levels) {
    Nodes nodes;
    nodes.line_ids = swmm_line_ids(storage);
    IdSet node_ids;  // and subcatchments
    // Puts the line IDs in the set before any other. They are distinct already, so each comes back
    // unchanged and the result is not needed. A later name then gives way: if lines "A" and
    // "A_outfall" both exist, the outfall of A is called "A_outfall_2".
    for (const std::string& id : nodes.line_ids) node_ids.unique(id);
    nodes.outfall_ids.resize(storage.size());
    nodes.surface_ids.resize(storage.size());
    nodes.junction_invert.resize(storage.size());
    nodes.junction_top.resize(storage.size());
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        if (network.is_outfall(k)) {
            nodes.outfall_ids[k - 1] =
                node_ids.unique(nodes.line_ids[k - 1] + std::string(OUTFALL_SUFFIX));
        }
        nodes.surface_ids[k - 1] =
            node_ids.unique(nodes.line_ids[k - 1] + std::string(SURFACE_SUFFIX));
        // The crown of a pipe is its invert plus its diameter. The highest one at the junction is
        // sought among the line that leaves it, taken here, and all the lines that arrive, taken
        // in the loop at their downstream ends.
        double crown = levels[k - 1].invert_up_m + storage.result(k).diameter_m;
        for (const std::size_t j : network.upstream(k)) {
            crown = std::max(crown, levels[j - 1].invert_down_m + storage.result(j).diameter_m);
        }
        // The offsets of the conduits are measured from this level, so it must not lie above any
        // invert that meets here, or an offset would be negative.
        nodes.junction_invert[k - 1] = levels[k - 1].floor_up_m;
        // With the ground at 100.00 and a pipe of 0.60 m arriving at an invert of 99.50, the crown
        // is at 100.10, so the top is 100.101 and not the ground.
        nodes.junction_top[k - 1] = std::max(levels[k - 1].ground_up_m, crown + CROWN_CLEARANCE_M);
    }
    return nodes;
}

void append_options(std::string& file, const LineStorage& storage, const SewerNetwork& network,
                    const DesignStorm& storm) {
    // Goes into the file as a date and a time of day: 1500 minutes are one day and 60 minutes, so
    // the end is 01/02/2000 at 1:00:00.
    const int end = simulated_minutes(storage, network, storm);
    // Results are reported once per step of the storm, while runoff is worked out every minute, in
    // wet and dry weather alike.
    const std::string step = clock_time(storm.step_min) + ":00";
    const std::string wet_step = "0:01:00";
    append_section(
        file, "[OPTIONS]",
        {"Dynamic wave routing from dry pipes, through the storm and until it has drained.",
         "Pipes that surcharge under the storm's burst keep their continuity errors small",
         "with the slot method and variable steps of 2 s at most."},
        {{"FLOW_UNITS", "LPS"},
         {"INFILTRATION", "HORTON"},
         {"FLOW_ROUTING", "DYNWAVE"},
         {"LINK_OFFSETS", "DEPTH"},
         {"MIN_SLOPE", "0"},
         {"ALLOW_PONDING", "NO"},
         {"SKIP_STEADY_STATE", "NO"},
         {"START_DATE", calendar_date(0)},
         {"START_TIME", "00:00:00"},
         {"REPORT_START_DATE", calendar_date(0)},
         {"REPORT_START_TIME", "00:00:00"},
         {"END_DATE", calendar_date(end / MINUTES_PER_DAY)},
         {"END_TIME", clock_time(end % MINUTES_PER_DAY) + ":00"},
         {"DRY_DAYS", "0"},
         {"REPORT_STEP", step},
         {"WET_STEP", wet_step},
         {"DRY_STEP", wet_step},
         {"ROUTING_STEP", "0:00:02"},
         {"VARIABLE_STEP", "0.75"},
         {"LENGTHENING_STEP", "0"},
         {"MINIMUM_STEP", "0.5"},
         {"INERTIAL_DAMPING", "PARTIAL"},
         {"NORMAL_FLOW_LIMITED", "BOTH"},
         {"FORCE_MAIN_EQUATION", "H-W"},
         {"SURCHARGE_METHOD", "SLOT"},
         {"MAX_TRIALS", "8"},
         {"HEAD_TOLERANCE", "0.0015"},
         {"THREADS", "1"}});
}

void append_storm(std::string& file, const SystemParameters& parameters, const DesignStorm& storm,
                  const std::vector<double>& intensities) {
    // The gage's interval. It must equal the spacing of the series below, and both come from
    // step_min.
    const std::string step = clock_time(storm.step_min);
    append_section(file, "[RAINGAGES]", {},
                   {{";;Name", "Format", "Interval", "SCF", "Source"},
                    {std::string(GAGE_ID), "INTENSITY", step, "1.0", "TIMESERIES",
                     std::string(STORM_SERIES_ID)}});

    // The depth, the time of the peak and r serve only the comment above the series; the engine
    // reads just the rows.
    const double depth = chicago_depth_mm(parameters.a, parameters.n, storm, storm.duration_min);
    // A fraction of 0.4 in a storm of 60 minutes puts the peak at 24.0 minutes.
    const double peak_min = storm.peak_fraction * storm.duration_min;
    std::vector<Row> rows = {{";;Name", "Time", "Value"}};
    for (std::size_t step_index = 0; step_index < intensities.size(); ++step_index) {
        // Each value is listed at the start of its step: with steps of 5 minutes, the intensity at
        // index 3 stands at 0:15.
        rows.push_back({std::string(STORM_SERIES_ID),
                        clock_time(static_cast<int>(step_index) * storm.step_min),
                        fixed_decimal(intensities[step_index], INTENSITY_DECIMALS)});
    }
    // Closes the series with no rain at the storm's full duration, one step after the last value
    // when the steps fill the storm.
    rows.push_back({std::string(STORM_SERIES_ID), clock_time(storm.duration_min), "0"});
    const std::string r = shortest_decimal(storm.peak_fraction);
    append_section(
        file, "[TIMESERIES]",
        {"The design storm: a Chicago hyetograph of the rainfall curve h = a t^n (h in mm,",
         "t in hours), a = " + shortest_decimal(parameters.a) + " and n = " +
             shortest_decimal(parameters.n) + " as read, " + std::to_string(storm.duration_min) +
             " min in steps of " + std::to_string(storm.step_min) + " min,",
         "its peak at " + r + " of the duration (" + fixed_decimal(peak_min, 1) +
             " min). Every window around the peak,",
         r + " of it before and the rest after, holds the depth of the curve for its length.",
         "Each value is the mean intensity of its step in mm/h; " + fixed_decimal(depth, 2) +
             " mm in all."},
        rows);
}

void append_surfaces(std::string& file, const LineStorage& storage, const Nodes& nodes,
                     double peak_intensity) {
    std::vector<Row> subcatchments = {
        {";;Name", "Rain Gage", "Outlet", "Area", "%Imperv", "Width", "%Slope", "CurbLen"}};
    std::vector<Row> subareas = {
        {";;Subcatchment", "N-Imperv", "N-Perv", "S-Imperv", "S-Perv", "PctZero", "RouteTo"}};
    std::vector<Row> infiltration = {
        {";;Subcatchment", "MaxRate", "MinRate", "Decay", "DryTime", "MaxInfil"}};
    // Rounded up to a whole number, and at least 1 so that a storm without intensities still gives
    // a positive rate: a peak of 60.3 mm/h gives 120.6 and is written 121.
    const std::string rate =
        fixed_decimal(std::max(1.0, std::ceil(INFILTRATION_OVER_PEAK * peak_intensity)), 0);
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        const LineRecord& record = storage.record(k);
        const double area_ha = record.surface_ha;
        // Such a line is left out of all three lists at once, since a row in one section for a
        // subcatchment absent from another would name nothing. append_map makes the same test
        // before it draws a polygon.
        if (!(std::isfinite(area_ha) && area_ha > 0)) continue;
        const std::string& id = nodes.surface_ids[k - 1];
        // Kept within 0 to 100, the range of a percentage, should PHI lie outside 0 to 1.
        const double impervious = std::clamp(static_cast<double>(record.phi) * 100, 0.0, 100.0);
        // The width is the area over the length of the overland path: 0.5 ha is 5000 m2, and over
        // 10 m that gives a width of 500 m.
        subcatchments.push_back({id, std::string(GAGE_ID), nodes.line_ids[k - 1],
                                 fixed_decimal(area_ha, AREA_HA_DECIMALS),
                                 fixed_decimal(impervious, PERCENT_DECIMALS),
                                 length(area_ha * 10000 / OVERLAND_FLOW_LENGTH_M),
                                 fixed_decimal(SURFACE_SLOPE_PERCENT, PERCENT_DECIMALS), "0"});
        // The two zeros are the depression storage of the impervious and the pervious part. OUTLET
        // sends the runoff of both straight to the junction, not from one part over the other.
        subareas.push_back({id, fixed_decimal(IMPERVIOUS_N, 3), fixed_decimal(PERVIOUS_N, 3), "0",
                            "0", "100", "OUTLET"});
        // The rate stands in both the MaxRate and the MinRate column, so the intake does not fall
        // off during the storm.
        infiltration.push_back({id, rate, rate, fixed_decimal(HORTON_DECAY_PER_H, 1),
                                fixed_decimal(HORTON_DRYING_DAYS, 1), "0"});
    }
    append_section(file, "[SUBCATCHMENTS]",
                   {"Each line's own surface, draining to the junction at its upstream end,",
                    "PHI x 100 of it impervious; a line without a surface has none."},
                   subcatchments);
    append_section(file, "[SUBAREAS]",
                   {"No depression storage: the impervious part runs off all of its rain."},
                   subareas);
    append_section(
        file, "[INFILTRATION]",
        {"The pervious part takes in " + rate + " mm/h, more than the storm's highest intensity:",
         "nothing runs off it, so what runs off is PHI times the rain, as the design", "assumes."},
        infiltration);
}

void append_network(std::string& file, const LineStorage& storage, const SewerNetwork& network,
                    const std::vector<PipeLevels>& levels, const Nodes& nodes, float ks) {
    std::vector<Row> junctions = {
        {";;Name", "Elevation", "MaxDepth", "InitDepth", "SurDepth", "Aponded"}};
    std::vector<Row> outfalls = {{";;Name", "Elevation", "Type", "Gated"}};
    std::vector<Row> conduits = {{";;Name", "From Node", "To Node", "Length", "Roughness",
                                  "InOffset", "OutOffset", "InitFlow", "MaxFlow"}};
    std::vector<Row> sections = {
        {";;Link", "Shape", "Geom1", "Geom2", "Geom3", "Geom4", "Barrels"}};
    // The file takes Manning's n where the design has its inverse: a KS of 70 is written 0.014286.
    // One value serves every conduit.
    const std::string roughness = fixed_decimal(1.0 / static_cast<double>(ks), ROUGHNESS_DECIMALS);
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        const PipeLevels& pipe = levels[k - 1];
        const std::string& id = nodes.line_ids[k - 1];
        // Rounded before anything is subtracted from it, because the junction's depth and the
        // inlet offset below are both taken from the level as the file shows it.
        const double node_invert = as_written(nodes.junction_invert[k - 1]);
        junctions.push_back({id, elevation(node_invert),
                             elevation(as_written(nodes.junction_top[k - 1]) - node_invert), "0",
                             "0", "0"});
        // How far the pipe starts above the junction's invert; 0 where this pipe is itself the
        // lowest there.
        const double inlet = as_written(pipe.invert_up_m) - node_invert;
        std::string to_node;
        double outlet = 0;
        if (network.is_outfall(k)) {
            to_node = nodes.outfall_ids[k - 1];
            // The outfall lies at the pipe's own end, so `outlet` keeps its 0.
            outfalls.push_back({to_node, elevation(pipe.invert_down_m), "FREE", "NO"});
        } else {
            const std::size_t down = network.downstream(k);
            to_node = nodes.line_ids[down - 1];
            // Measured from the junction the line flows into, not from its own, and rounded the
            // same way as that junction's row.
            outlet = as_written(pipe.invert_down_m) - as_written(nodes.junction_invert[down - 1]);
        }
        // The conduit and the junction at its upstream end share one ID, which the engine allows
        // because links and nodes are named apart.
        conduits.push_back({id, id, to_node, length(storage.record(k).length_m), roughness,
                            elevation(inlet), elevation(outlet), "0", "0"});
        sections.push_back(
            {id, "CIRCULAR", length(storage.result(k).diameter_m), "0", "0", "0", "1"});
    }
    append_section(file, "[JUNCTIONS]",
                   {"A junction at the upstream end of every line, at the lowest invert there;",
                    "its depth reaches the ground, or 1 mm over a crown that stands higher."},
                   junctions);
    append_section(file, "[OUTFALLS]", {"A free outfall where a line flows into no other."},
                   outfalls);
    append_section(file, "[CONDUITS]",
                   {"Every line as designed: its length, Manning n = 1/KS, offsets over the",
                    "junction inverts, in the order of the system file."},
                   conduits);
    append_section(file, "[XSECTIONS]", {"Circular, of the designed D."}, sections);
}

void append_map(std::string& file, const LineStorage& storage, const SewerNetwork& network,
                const Nodes& nodes) {
    // Only for display: conduits carry their lengths in [CONDUITS], so nothing here alters the
    // hydraulics.
    const SchematicPlan plan = schematic_plan(storage, network);
    const double margin = plan.row_spacing_m;
    // A quarter of the row spacing keeps the square clear of the row above: with rows 100 m apart,
    // it reaches from 12.5 to 37.5 m over its node.
    const double side = plan.row_spacing_m / 4;
    const auto point = [](const PlanPoint& at) { return Row{length(at.x_m), length(at.y_m)}; };
    std::vector<Row> coordinates = {{";;Node", "X-Coord", "Y-Coord"}};
    std::vector<Row> polygons = {{";;Subcatchment", "X-Coord", "Y-Coord"}};
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        const PlanPoint& node = plan.upstream_node[k - 1];
        const std::string& id = nodes.line_ids[k - 1];
        Row row = point(node);
        coordinates.push_back({id, row[0], row[1]});
        // The entry in plan.outfall means something only for such a line; for the others it is
        // left at 0, 0 and would put a false point on the map.
        if (network.is_outfall(k)) {
            row = point(plan.outfall[k - 1]);
            coordinates.push_back({nodes.outfall_ids[k - 1], row[0], row[1]});
        }
        const double area_ha = storage.record(k).surface_ha;
        // Comes after the node is listed, so a line without a surface still gets its coordinates
        // and lacks only the polygon.
        if (!(std::isfinite(area_ha) && area_ha > 0)) continue;
        // A small square above the node stands for the line's surface.
        const double bottom = node.y_m + side / 2;
        // Listed around the square, bottom edge first and then back along the top. The engine's
        // map joins the corners in this order, so another order could cross the sides.
        const PlanPoint corners[] = {{node.x_m - side / 2, bottom},
                                     {node.x_m + side / 2, bottom},
                                     {node.x_m + side / 2, bottom + side},
                                     {node.x_m - side / 2, bottom + side}};
        for (const PlanPoint& corner : corners) {
            row = point(corner);
            polygons.push_back({nodes.surface_ids[k - 1], row[0], row[1]});
        }
    }
    append_section(
        file, "[MAP]",
        {"A schematic plan in metres: each branch and the main lines a row, the",
         "nodes at their distance along it, every row ending where it flows in."},
        {{"DIMENSIONS", length(plan.lowest.x_m - margin), length(plan.lowest.y_m - margin),
          length(plan.highest.x_m + margin), length(plan.highest.y_m + margin)},
         {"Units", "Meters"}});
    append_section(file, "[COORDINATES]", {}, coordinates);
    append_section(file, "[POLYGONS]", {}, polygons);
}

}  // namespace

// Goes through the lines in order, so the first line with a label keeps the plain ID and later
// ones get the numbers. The same storage gives the same IDs on each call.
std::vector<std::string> swmm_line_ids(const LineStorage& storage) {
    std::vector<std::string> ids;
    ids.reserve(storage.size());
    IdSet taken;
    for (std::size_t k = 1; k <= storage.size(); ++k) {
        ids.push_back(taken.unique(id_from_label(storage.record(k).label, k)));
    }
    return ids;
}

std::string swmm_input(const SystemParameters& parameters, const LineStorage& storage,
                       const SewerNetwork& network, const std::vector<PipeLevels>& levels,
                       const DesignStorm& storm) {
    // Comes before any section, since surfaces, network and map all need the finished names.
    const Nodes nodes = network_nodes(storage, network, levels);
    const std::vector<double> intensities = chicago_intensities(parameters.a, parameters.n, storm);
    // max_element on an empty list returns its end, which must not be read, hence the test.
    const double peak =
        intensities.empty() ? 0 : *std::max_element(intensities.begin(), intensities.end());

    std::string file;
    append_section(
        file, "[TITLE]", {},
        {{title_line(parameters.title_lines[0])}, {title_line(parameters.title_lines[1])}});
    append_options(file, storage, network, storm);
    append_storm(file, parameters, storm, intensities);
    append_surfaces(file, storage, nodes, peak);
    append_network(file, storage, network, levels, nodes, parameters.ks);
    // The single lists of elements are switched off to keep the engine's report short; they ask
    // for time series per subcatchment, node and link.
    append_section(file, "[REPORT]",
                   {"The input as the engine read it, then the summaries of every element."},
                   {{"INPUT", "YES"},
                    {"CONTROLS", "NO"},
                    {"SUBCATCHMENTS", "NONE"},
                    {"NODES", "NONE"},
                    {"LINKS", "NONE"}});
    append_map(file, storage, network, nodes);
    return file;
}

}  // namespace stormsewer
