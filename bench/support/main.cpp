#include <cstdio>
#include <cstdlib>

#include "bench/support/reporter.hpp"

// Every benchmark program ends with a failure when any of its benchmarks failed, naming each, so that a run of them
// all cannot pass over one.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const std::string& failure : reporter.Failures()) std::fprintf(stderr, "FAILED %s\n", failure.c_str());
    return reporter.Failures().empty() ? EXIT_SUCCESS : EXIT_FAILURE;
}
