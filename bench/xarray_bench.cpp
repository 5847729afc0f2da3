// XAR_APPEND of single 8-byte values against std::vector<double>::push_back, one million in a row.
//
// An xarray's element area holds at most 2,047,984 bytes, 255,998 values of 8 bytes, so the
// million appends go into four xarrays of 250,000 one after the other, each created empty with
// extension 1 as the application creates them; the vector side does the same with four vectors, and,
// for reference, with one vector of a million.
#include <benchmark/benchmark.h>

#include <vector>

#include <kelmar/xarray_core.hpp>

namespace {

constexpr int kElements = 1000000;
constexpr int kPerArray = 250000;

void BM_XarAppendDouble(benchmark::State& state) {
    for (auto _ : state) {
        for (int start = 0; start < kElements; start += kPerArray) {
            auto* values = static_cast<double*>(XAR_ALLOC(0, sizeof(double), 1));
            for (int i = start; i < start + kPerArray; ++i) {
                double v = i;
                XAR_APPEND(&values, 1, &v);
            }
            benchmark::DoNotOptimize(values);
            benchmark::ClobberMemory();
            XAR_FREE(&values);
        }
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_XarAppendDouble)->Unit(benchmark::kMillisecond);

void BM_VectorPushBackDouble(benchmark::State& state) {
    for (auto _ : state) {
        for (int start = 0; start < kElements; start += kPerArray) {
            std::vector<double> values;
            for (int i = start; i < start + kPerArray; ++i) values.push_back(i);
            benchmark::DoNotOptimize(values.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_VectorPushBackDouble)->Unit(benchmark::kMillisecond);

void BM_VectorPushBackDouble_OneMillion(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> values;
        for (int i = 0; i < kElements; ++i) values.push_back(i);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_VectorPushBackDouble_OneMillion)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The same appends into storage that is already there (an xarray shrunk to count 0 keeps its block, a
// cleared vector its capacity): the cost of the append itself, without growth and page faults.
void BM_XarAppendDouble_Warm(benchmark::State& state) {
    auto* values = static_cast<double*>(XAR_ALLOC(0, sizeof(double), 1));
    XAR_RESIZE(&values, kPerArray);
    for (auto _ : state) {
        for (int start = 0; start < kElements; start += kPerArray) {
            XAR_RESIZE(&values, 0);
            for (int i = start; i < start + kPerArray; ++i) {
                double v = i;
                XAR_APPEND(&values, 1, &v);
            }
            benchmark::DoNotOptimize(values);
            benchmark::ClobberMemory();
        }
    }
    XAR_FREE(&values);
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_XarAppendDouble_Warm)->Unit(benchmark::kMillisecond);

void BM_VectorPushBackDouble_Warm(benchmark::State& state) {
    std::vector<double> values;
    values.reserve(kPerArray);
    for (auto _ : state) {
        for (int start = 0; start < kElements; start += kPerArray) {
            values.clear();
            for (int i = start; i < start + kPerArray; ++i) values.push_back(i);
            benchmark::DoNotOptimize(values.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_VectorPushBackDouble_Warm)->Unit(benchmark::kMillisecond);

}  // namespace
