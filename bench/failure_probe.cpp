#include <benchmark/benchmark.h>

// One benchmark that passes and one that fails, for the test that a failure fails the program and is named.
namespace {

void Passes(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}
BENCHMARK(Passes)->Iterations(1);

void Fails(benchmark::State& state) {
    for (auto _ : state) state.SkipWithError("on purpose");
}
BENCHMARK(Fails)->Iterations(1);

}  // namespace
