// Hole naming in a coordinate order: the indexed search for the latest hole of the same diameter
// against reading every earlier diameter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "holetable/naming.h"

namespace {

// Holes in X order whose diameters take `distinct` values in a random order, each value spread over a
// few tolerance steps; with as many values as holes, every diameter occurs once.
std::vector<ListedItem> holes(int32_t count, int32_t distinct) {
    std::mt19937 random(5);
    std::vector<int32_t> values(static_cast<std::size_t>(count));
    std::uniform_int_distribution<int32_t> value(0, distinct - 1);
    for (int32_t i = 0; i < count; ++i) values[static_cast<std::size_t>(i)] = distinct == count ? i : value(random);
    std::shuffle(values.begin(), values.end(), random);
    std::uniform_int_distribution<int> step(-2, 2);
    std::vector<ListedItem> items(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i] = ListedItem{};
        items[i].position[0] = static_cast<double>(i);
        items[i].diameter = 1.0 + values[i] * 1e-3 + (distinct == count ? 0 : step(random) * 0.4e-6);
    }
    return items;
}

void name_x_order(benchmark::State& state, DiameterSearch search) {
    const auto count = static_cast<int32_t>(state.range(0));
    auto items = holes(count, static_cast<int32_t>(state.range(1)));
    for (auto _ : state) {
        name_items(items.data(), count, kNamingAlphanumeric, 0, search);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_NameHolesXOrderIndexed(benchmark::State& state) { name_x_order(state, DiameterSearch::indexed); }
void BM_NameHolesXOrderEveryEarlier(benchmark::State& state) { name_x_order(state, DiameterSearch::every_earlier); }

// Arguments: holes, distinct diameters. With every diameter distinct the direct rule reads all earlier
// holes for each one.
BENCHMARK(BM_NameHolesXOrderIndexed)
    ->Args({100000, 100000})
    ->Args({100000, 50})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameHolesXOrderEveryEarlier)
    ->Args({10000, 10000})
    ->Args({30000, 30000})
    ->Args({100000, 50})
    ->Unit(benchmark::kMillisecond);

}  // namespace
