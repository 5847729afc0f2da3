// getmem + rlsmem of 40 bytes, one pair at a time, against malloc + free of 40 bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include <kelmar/memory.hpp>
#include <kelmar/memory_clumps.hpp>

#include "runtime/support/memory_settings.h"

namespace {

constexpr int32_t kSize = 40;
constexpr int kAlive = 1000;

// Where getmem serves 40 bytes from, for the length of one benchmark.
class Source {
public:
    // The settings are shared by the whole process, so they are copied before either branch
    // changes them, and the destructor puts them back for the next benchmark.
    explicit Source(bool clumps) : saved_(*mem_settings()) {
        if (clumps) {
            mem_settings()->clumps_disabled = 0;
            clump_register("bench", kSize, CLUMP_KIND_STANDARD);
        } else {
            mem_settings()->clumps_disabled = 1;
        }
    }
    ~Source() { *mem_settings() = saved_; }

private:
    mem_settings_t saved_;
};

// Each block goes back before the next is asked for, so at most one is alive beyond those the
// caller holds. One item in the reported rate is one pair.
void pairs(benchmark::State& state) {
    for (auto _ : state) {
        void* p = getmem(kSize, 0);
        benchmark::DoNotOptimize(p);
        rlsmem(p);
    }
    state.SetItemsProcessed(state.iterations());
}

void with_others_alive(benchmark::State& state, bool clumps) {
    // Declared before the blocks and destroyed after their release, so all 1,000 are taken and
    // given back under the same setting. Changing the source while they are alive would mix the
    // two ways of serving them.
    Source source(clumps);
    std::vector<void*> alive;
    for (int i = 0; i < kAlive; ++i) alive.push_back(getmem(kSize, 0));
    pairs(state);
    for (void* p : alive) rlsmem(p);
}

void BM_GetmemRlsmem40_Clump_1000Alive(benchmark::State& state) { with_others_alive(state, true); }
BENCHMARK(BM_GetmemRlsmem40_Clump_1000Alive);

void BM_GetmemRlsmem40_Chain_1000Alive(benchmark::State& state) { with_others_alive(state, false); }
BENCHMARK(BM_GetmemRlsmem40_Chain_1000Alive);

// No other object alive: every release empties its clump and frees it.
void BM_GetmemRlsmem40_Clump_NoneAlive(benchmark::State& state) {
    Source source(true);
    pairs(state);
}
BENCHMARK(BM_GetmemRlsmem40_Clump_NoneAlive);

// The counterpart of the clump run above, with clumps switched off and again nothing else held.
void BM_GetmemRlsmem40_Chain_NoneAlive(benchmark::State& state) {
    Source source(false);
    pairs(state);
}
BENCHMARK(BM_GetmemRlsmem40_Chain_NoneAlive);

// The baseline calls malloc directly, so it needs no Source. It holds the same 1,000 blocks of 40
// bytes, taken before the timed loop and freed after it.
void BM_MallocFree40_1000Alive(benchmark::State& state) {
    std::vector<void*> alive;
    for (int i = 0; i < kAlive; ++i) alive.push_back(std::malloc(kSize));
    for (auto _ : state) {
        void* p = std::malloc(kSize);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    state.SetItemsProcessed(state.iterations());
    for (void* p : alive) std::free(p);
}
BENCHMARK(BM_MallocFree40_1000Alive);

}  // namespace
