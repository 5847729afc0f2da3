// Update of a drawing a drafter fills over time: one plate of 1,000 holes listed 50 times, each listing
// in a view and a coordinate system of its own. Measured in this process, so that the host's and the
// runtime's memory counters can be read around the command.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include <kelmar/memory.hpp>

#include "bench/plate_scenario.h"
#include "holetable/commands.h"
#include "host/session.h"
#include "host/src/host.h"
#include "host/src/optable.h"
#include "runtime/startup_state.h"
#include "runtime/support/memory_stats.h"
#include "runtime/support/language_table.h"

namespace {

namespace kh = kel::host;
using json = nlohmann::json;

constexpr int32_t kListings = 50;
constexpr int32_t kPlateRows = 10;  // of 100 holes

// The drawing after the drafter's 50 Creates, each a table of 1,000 rows beside its view.
json created_drawing(benchmark::State& state) {
    json script = json::array();
    for (int32_t k = 1; k <= kListings; ++k) {
        script.push_back({{"menu", "Hole Table"}, {"pick", "Create"}});
        script.push_back({{"menu", "List Type"}, {"pick", "Holes"}});
        script.push_back({{"select", "csys"}, {"view", plate_scenario::view_name(k)}, {"csys", plate_scenario::csys_name(k)}});
        script.push_back({{"pick_point", {100.0 + 150.0 * (k - 1), 400.0}}});
    }
    script.push_back({{"menu", "Hole Table"}, {"pick", "Hole Table"}});
    auto session = kelmar::Session::from_json(json{{"script", script}}.dump());
    session.load_drawing_json(plate_scenario::plate_drawing(kPlateRows, kListings, kListings).dump());
    if (session.run(HOLETABLE_ADDIN) != kelmar::Outcome::ok) state.SkipWithError(session.error().c_str());
    return json::parse(session.drawing_json());
}

// Starts the process's peak resident size afresh, where the system allows it, so that the peak read
// after the command is the command's own (with the emulator's drawing) rather than the Creates'.
void reset_peak_rss() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

struct Live {
    std::size_t arrays, paths, values, geometry;
    int32_t blocks, clump_objects;
    int64_t bytes;
    bool operator==(const Live& o) const {
        return arrays == o.arrays && paths == o.paths && values == o.values && geometry == o.geometry &&
               blocks == o.blocks && clump_objects == o.clump_objects && bytes == o.bytes;
    }
};

Live live(kh::Host& host) {
    mem_stats m{};
    mem_stats_get(&m);
    return {host.arrays.live(), host.paths.live(), host.values.live(), host.geometry.live(), m.blocks,
            m.clump_objects, m.block_bytes};
}

void BM_Update50ListingsOf1000Holes(benchmark::State& state) {
    const json created = created_drawing(state);
    if (state.error_occurred()) return;
    int64_t runtime_peak = 0;
    int64_t tables_shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kh::Host host(kh::Database::from_json(created), {}, {});
        kh::Host::Scope scope(host);
        kh::OpTable table;
        startup_reset();
        startup_keep_context(host.context());
        startup_keep_table(table.data(), table.count());
        // The language table lives as long as the add-in, from its start-up on.
        lang_table_ready();
        mem_stats_reset_peak();
        reset_peak_rss();
        const Live before = live(host);
        state.ResumeTiming();

        update_command(nullptr, 0);

        state.PauseTiming();
        const Live after = live(host);
        std::string fault;
        if (!(after == before))
            fault = "left behind: host arrays " + std::to_string(after.arrays - before.arrays) + ", paths " +
                    std::to_string(after.paths - before.paths) + ", values " + std::to_string(after.values - before.values) +
                    ", geometry " + std::to_string(after.geometry - before.geometry) + ", runtime blocks " +
                    std::to_string(after.blocks - before.blocks) + " (" + std::to_string(after.bytes - before.bytes) +
                    " bytes), clump objects " + std::to_string(after.clump_objects - before.clump_objects);
        mem_stats m{};
        mem_stats_get(&m);
        runtime_peak = m.peak_block_bytes;
        tables_shown = 0;
        for (const auto& line : host.transcript())
            if (line.size() > 10 && line.compare(line.size() - 10, 10, " displayed") == 0 && line.rfind("table ", 0) == 0)
                ++tables_shown;
        if (tables_shown != kListings) fault = "not every listing was rebuilt";
        startup_reset();
        if (!fault.empty()) {
            state.SkipWithError(fault.c_str());
            break;
        }
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The peak since the last reset: the Update's, with the host's drawing in memory.
    state.counters["listings"] = kListings;
    state.counters["holes"] = kListings * kPlateRows * 100;
    state.counters["tables_shown"] = static_cast<double>(tables_shown);
    state.counters["runtime_peak_KiB"] = static_cast<double>(runtime_peak) / 1024.0;
    state.counters["max_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Update50ListingsOf1000Holes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
