// Create of a listing of 10,000 holes in one table, and Update of it, each a whole run of the add-in in
// the host emulator (load, start-up, the command, shut-down), the drawing handed from one to the next.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "host/session.h"

namespace {

using json = nlohmann::json;

// 100 rows of 100 holes, four diameters, a DEPTH parameter column, no maximum of rows.
json plate() {
    json features = json::array();
    const double diameters[] = {3.0, 4.5, 6.0, 8.0};
    for (int r = 0; r < 100; ++r) {
        const double y = 10.0 * r;
        features.push_back({{"id", 10 + 200 * r},
                            {"type", 911},
                            {"diameter", diameters[r % 4]},
                            {"placement", 40},
                            {"params", {{"DEPTH", 5.0}}},
                            {"axes", {{{"ends", {{0.0, y, 0.0}, {0.0, y, -5.0}}}}}},
                            {"pattern", {{"count", 100}, {"pitch", {10.0, 0.0, 0.0}}}}});
    }
    json slots = {{{"name", "DSN"}, {"id", 1}, {"type", 3}, {"value", "0 3 -1.000000 -1 1 -1"}},
                  {{"name", "DSP"}, {"id", 2}, {"type", 3}, {"value", "DEPTH "}}};
    return {{"models",
             {{{"name", "PLATE"},
               {"type", "part"},
               {"surfaces", {{{"id", 40}, {"normal", {0, 0, 1}}}}},
               {"csys", {{{"id", 5}, {"name", "CS0"}}}},
               {"features", features}},
              {{"name", "PLATE_DRW"},
               {"type", "drawing"},
               {"views", {{{"id", 1}, {"name", "TOP"}, {"model", "PLATE"}, {"scale", 0.1}, {"origin", {100, 100}}}}},
               {"extdata", {{{"class", "HOLETABLE"}, {"slots", slots}}}}}}},
            {"current", "PLATE_DRW"}};
}

std::string create_scenario() {
    json sc = plate();
    sc["script"] = {{{"menu", "Hole Table"}, {"pick", "Create"}},
                    {{"menu", "List Type"}, {"pick", "Holes"}},
                    {{"select", "csys"}, {"view", "TOP"}, {"csys", "CS0"}},
                    {{"pick_point", {20, 400}}},
                    {{"menu", "Hole Table"}, {"pick", "Hole Table"}}};
    return sc.dump();
}

const std::string kUpdate =
    R"({ "script": [ { "menu": "Hole Table", "pick": "Update" }, { "menu": "Hole Table", "pick": "Hole Table" } ] })";

std::string run_once(const std::string& scenario, const std::string& drawing, benchmark::State& state) {
    auto session = kelmar::Session::from_json(scenario);
    if (!drawing.empty()) session.load_drawing_json(drawing);
    if (session.run(HOLETABLE_ADDIN) != kelmar::Outcome::ok) state.SkipWithError(session.error().c_str());
    return session.drawing_json();
}

void BM_Create10000Holes(benchmark::State& state) {
    const std::string scenario = create_scenario();
    for (auto _ : state) benchmark::DoNotOptimize(run_once(scenario, "", state));
}
BENCHMARK(BM_Create10000Holes)->Unit(benchmark::kMillisecond);

void BM_Update10000Holes(benchmark::State& state) {
    const std::string created = run_once(create_scenario(), "", state);
    for (auto _ : state) benchmark::DoNotOptimize(run_once(kUpdate, created, state));
}
BENCHMARK(BM_Update10000Holes)->Unit(benchmark::kMillisecond);

}  // namespace
