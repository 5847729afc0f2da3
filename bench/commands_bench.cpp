// Create of a listing of 10,000 holes in one table, and Update of it, each a whole run of the add-in in
// the host emulator (load, start-up, the command, shut-down), the drawing handed from one to the next.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "bench/plate_scenario.h"
#include "host/session.h"

namespace {

using json = nlohmann::json;

// 100 rows of 100 holes with a DEPTH column, in one table: the drawing, then the script of the Create.
const std::string kPlate = plate_scenario::plate_drawing(100).dump();

std::string create_scenario() {
    json script = {{{"menu", "Hole Table"}, {"pick", "Create"}},
                   {{"menu", "List Type"}, {"pick", "Holes"}},
                   {{"select", "csys"}, {"view", "TOP"}, {"csys", "CS0"}},
                   {{"pick_point", {20, 400}}},
                   {{"menu", "Hole Table"}, {"pick", "Hole Table"}}};
    return json{{"script", script}}.dump();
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
    for (auto _ : state) benchmark::DoNotOptimize(run_once(scenario, kPlate, state));
}
BENCHMARK(BM_Create10000Holes)->Unit(benchmark::kMillisecond);

void BM_Update10000Holes(benchmark::State& state) {
    const std::string created = run_once(create_scenario(), kPlate, state);
    for (auto _ : state) benchmark::DoNotOptimize(run_once(kUpdate, created, state));
}
BENCHMARK(BM_Update10000Holes)->Unit(benchmark::kMillisecond);

}  // namespace
