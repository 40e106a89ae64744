/*
 * Puts two steps of its own around the library's console output. The context is caught as text,
 * filtered line by line and then written to the real error stream. Failed runs are noted before
 * the table is printed as usual.
 */
#include "bench/support/reporter.hpp"

#include <unistd.h>

#include <sstream>
#include <string_view>

namespace bench {
namespace {

constexpr std::string_view kLibraryBuildWarning = "***WARNING*** Library was built as DEBUG.";

// Colour codes go to a terminal only, so that output sent to a file or a pipe stays plain text.
benchmark::ConsoleReporter::OutputOptions ConsoleOptions() {
    using Console = benchmark::ConsoleReporter;
    return isatty(STDOUT_FILENO) ? Console::OO_Color : Console::OO_None;
}

}  // namespace

Reporter::Reporter() : ConsoleReporter(ConsoleOptions()) {}

bool Reporter::ReportContext(const Context& context) {
    std::ostream& errors = GetErrorStream();
    std::ostringstream printed;
    // The base class writes the context to the error stream, so that stream is swapped for the
    // call. It must be put back before `printed` goes out of scope.
    SetErrorStream(&printed);
    const bool proceed = ConsoleReporter::ReportContext(context);
    SetErrorStream(&errors);
    errors << WithoutLibraryBuildWarning(printed.str());
#ifndef NDEBUG
    errors << "***WARNING*** These benchmarks were built without NDEBUG: their figures are not those of a release.\n";
#endif
    return proceed;
}

void Reporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred) failures_.push_back(run.benchmark_name() + ": " + run.error_message);
    }
    ConsoleReporter::ReportRuns(runs);
}

std::string WithoutLibraryBuildWarning(const std::string& context) {
    std::string kept;
    std::istringstream lines(context);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(kLibraryBuildWarning)) kept += line + '\n';
    }
    return kept;
}

}  // namespace bench
