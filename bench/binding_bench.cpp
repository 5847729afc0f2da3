// A host operation called through its binding, once the binding has looked it up, against the same
// call made directly through a function pointer with the same words.
#include <benchmark/benchmark.h>

#include <kelmar/bindings.hpp>
#include <kelmar/host.h>

#include "runtime/startup_state.h"

namespace {

constexpr int32_t kContext = 7;

// The host's side: an operation of the host context handle and three words, doing almost nothing, so
// that what is measured is the way there.
kel_word point_transform(kel_word context, kel_word point, kel_word matrix, kel_word out) {
    benchmark::DoNotOptimize(context);
    benchmark::DoNotOptimize(matrix);
    *reinterpret_cast<double*>(out) = *reinterpret_cast<const double*>(point);
    return 0;
}

const kel_op_entry kTable[] = {{reinterpret_cast<kel_op_address>(&point_transform), "KelPntTrfEval_v"}};

void install() {
    startup_reset();
    startup_keep_context(kContext);
    startup_keep_table(kTable, 1);
}

void BM_BindingCall(benchmark::State& state) {
    install();
    double point[3] = {1, 2, 3};
    double matrix[4][4] = {};
    double out[3] = {};
    KelPntTrfEval(point, matrix, out);  // the first call looks the operation up
    for (auto _ : state) {
        benchmark::DoNotOptimize(KelPntTrfEval(point, matrix, out));
        benchmark::ClobberMemory();
    }
    startup_reset();
}
BENCHMARK(BM_BindingCall);

void BM_DirectCall(benchmark::State& state) {
    double point[3] = {1, 2, 3};
    double matrix[4][4] = {};
    double out[3] = {};
    kel_op_fn4 volatile fn = &point_transform;
    for (auto _ : state) {
        kel_op_fn4 f = fn;
        benchmark::DoNotOptimize(f(static_cast<kel_word>(kContext), reinterpret_cast<kel_word>(point),
                                   reinterpret_cast<kel_word>(matrix), reinterpret_cast<kel_word>(out)));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectCall);

}  // namespace
