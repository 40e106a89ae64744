#pragma once

#include <benchmark/benchmark.h>

// Some costs are best shown beside another in the same run: a hostile shape beside the ordinary one of its size.
namespace bench {

// Runs `first` and then `second` once an iteration, each returning what it cost (in one unit for both), and adds the
// column `counter`: the cost of the first as a multiple of the second's.
template <class First, class Second>
void ReportRatio(benchmark::State& state, const char* counter, First first, Second second) {
    double firstCost = 0;
    double secondCost = 0;
    for (auto _ : state) {
        firstCost += first();
        secondCost += second();
    }
    state.counters[counter] = firstCost / secondCost;
}

}  // namespace bench
