#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace bench {

// The console table, which also keeps every benchmark that failed (one that called SkipWithError), so that the
// program can end with a failure of its own: the library's own runner exits 0 whatever its benchmarks said.
//
// The context printed before the table leaves out the library's "built as DEBUG" warning. Debian compiles the
// benchmark library without NDEBUG, so that it keeps its own assertions, and the library warns about that on every
// run; it says nothing of the code measured. A warning is printed where the benchmarks themselves were built so.
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter();

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;

    // "name: message" for each run that failed, in the order of the runs.
    const std::vector<std::string>& Failures() const { return failures_; }

private:
    std::vector<std::string> failures_;
};

// Drops the line of `context` (as PrintBasicContext writes it) that warns of the library's own build.
std::string WithoutLibraryBuildWarning(const std::string& context);

}  // namespace bench
