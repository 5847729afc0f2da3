/*
 * Builds the benchmarks' test data as JSON values, keeping no state between calls. The drawing
 * embeds the part as its first model, and its views refer to that part by name. View and
 * coordinate system names come from two small functions that a benchmark script can call too, so
 * its selections match the data.
 */
#include "bench/plate_scenario.h"

namespace plate_scenario {

using json = nlohmann::json;

json plate_part(int32_t rows, int32_t csys) {
    json features = json::array();
    const double diameters[] = {3.0, 4.5, 6.0, 8.0};
    // One feature stands for a whole row. Row 5, for example, gets id 1010, diameter 4.5 (5 % 4 =
    // 1) and y 50.
    for (int32_t r = 0; r < rows; ++r) {
        const double y = 10.0 * r;
        // A pattern copy takes two ids, its own and its axis's: 200 a row.
        features.push_back({{"id", 10 + 200 * r},
                            {"type", 911},
                            {"diameter", diameters[r % 4]},
                            {"placement", 40},
                            {"params", {{"DEPTH", 5.0}}},
                            {"axes", {{{"ends", {{0.0, y, 0.0}, {0.0, y, -5.0}}}}}},
                            {"pattern", {{"count", 100}, {"pitch", {10.0, 0.0, 0.0}}}}});
    }
    // The outermost braces make this an array of one object, so that more systems can be appended.
    json systems = {{{"id", 5}, {"name", "CS0"}}};
    // Ten rows keep their ids below 2010, clear of the added systems' 3001 up.
    for (int32_t k = 1; k <= csys; ++k)
        systems.push_back({{"id", 3000 + k}, {"name", csys_name(k)}, {"origin", {0.0, 10.0 * k, 0.0}}});
    return {{"name", "PLATE"},
            {"type", "part"},
            {"surfaces", {{{"id", 40}, {"normal", {0, 0, 1}}}}},
            {"csys", systems},
            {"features", features}};
}

json plate_drawing(int32_t rows, int32_t views, int32_t csys) {
    json shown = json::array();
    // At scale 0.1 a row's 990 units draw 99 wide, which fits the step of 150 between views.
    for (int32_t k = 1; k <= views; ++k)
        shown.push_back({{"id", k}, {"name", view_name(k)}, {"model", "PLATE"}, {"scale", 0.1},
                         {"origin", {100.0 + 150.0 * (k - 1), 100.0}}});
    json slots = {{{"name", "DSN"}, {"id", 1}, {"type", 3}, {"value", "0 3 -1.000000 -1 1 -1"}},
                  {{"name", "DSP"}, {"id", 2}, {"type", 3}, {"value", "DEPTH "}}};
    return {{"kelmar_drawing", 1},
            {"current", "PLATE_DRW"},
            {"models",
             {plate_part(rows, csys),
              {{"name", "PLATE_DRW"},
               {"type", "drawing"},
               {"views", shown},
               {"next_view_id", views + 1},
               {"extdata", {{{"class", "HOLETABLE"}, {"next_slot_id", 3}, {"slots", slots}}}}}}}};
}

std::string view_name(int32_t k) { return k == 1 ? "TOP" : "TOP" + std::to_string(k); }
// Added systems count from 1, since 0 would repeat the fixed "CS0".
std::string csys_name(int32_t k) { return "CS" + std::to_string(k); }

}  // namespace plate_scenario
