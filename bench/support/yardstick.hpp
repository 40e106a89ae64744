#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string_view>

// Every figure is given as a multiple of the yardstick: one MD5 pass over the same bytes, in the same run. That
// ratio changes far less from machine to machine than a time does.
namespace bench {

void RunYardstick(std::string_view bytes);

// The processor time that the yardstick needs for `bytes` bytes of the corpus.
double YardstickSeconds(size_t bytes);

// Adds the column "x_md5": the cost of one iteration as a multiple of the yardstick's for `bytesPerIteration`.
void ReportAgainstYardstick(benchmark::State& state, size_t bytesPerIteration);

}  // namespace bench
