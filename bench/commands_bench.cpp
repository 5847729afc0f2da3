// Create of a listing of 10,000 holes in one table, and Update of it, each a whole run of the add-in in
// the host emulator (load, start-up, the command, shut-down), the drawing handed from one to the next.
// On a real host each call costs far more than the add-in's own work: the runs of a 1,000-hole listing
// report the host calls per listed hole of Create, Update and Delete.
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

const std::string kDelete =
    R"({ "script": [ { "menu": "Hole Table", "pick": "Delete" }, { "select": "dwg_table", "table": 1 },
                     { "answer": "y" }, { "menu": "Hole Table", "pick": "Hole Table" } ] })";

std::string run_once(const std::string& scenario, const std::string& drawing, benchmark::State& state,
                     int64_t* calls = nullptr) {
    auto session = kelmar::Session::from_json(scenario);
    if (!drawing.empty()) session.load_drawing_json(drawing);
    if (session.run(HOLETABLE_ADDIN) != kelmar::Outcome::ok) state.SkipWithError(session.error().c_str());
    if (calls != nullptr) *calls = session.host_calls();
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

// The host calls of one command on a listing of 1,000 holes, per hole; start-up and shut-down, the
// same for every command, are counted by the run without a command.
const std::string kPlate1000 = plate_scenario::plate_drawing(10).dump();
const std::string kNothing = R"({ "script": [ { "menu": "Hole Table", "pick": "Hole Table" } ] })";

void report_calls(benchmark::State& state, const std::string& scenario, const std::string& drawing) {
    int64_t idle = 0, calls = 0;
    run_once(kNothing, drawing, state, &idle);
    for (auto _ : state) benchmark::DoNotOptimize(run_once(scenario, drawing, state, &calls));
    state.counters["calls_per_hole"] = static_cast<double>(calls - idle) / 1000.0;
}

void BM_Create1000HolesCalls(benchmark::State& state) { report_calls(state, create_scenario(), kPlate1000); }
BENCHMARK(BM_Create1000HolesCalls)->Unit(benchmark::kMillisecond);

void BM_Update1000HolesCalls(benchmark::State& state) {
    report_calls(state, kUpdate, run_once(create_scenario(), kPlate1000, state));
}
BENCHMARK(BM_Update1000HolesCalls)->Unit(benchmark::kMillisecond);

void BM_Delete1000HolesCalls(benchmark::State& state) {
    report_calls(state, kDelete, run_once(create_scenario(), kPlate1000, state));
}
BENCHMARK(BM_Delete1000HolesCalls)->Unit(benchmark::kMillisecond);

}  // namespace
