#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// The nine tables of a scanner instance, in the order in which they travel.
struct ScannerTables {
    std::vector<int32_t> actions;
    std::vector<int32_t> keyOffsets;
    std::string keys;
    std::vector<int32_t> singleLengths;
    std::vector<int32_t> rangeLengths;
    std::vector<int32_t> indexOffsets;
    std::vector<int32_t> indices;
    std::vector<int32_t> targets;
    std::vector<int32_t> transitionActions;

    // The data block of an instance reply before it is gzipped, each table in the narrowest width that holds it.
    std::string Encode() const;
};

// A machine that fires the n-th rule of "RuleActions" wherever the n-th literal ends, overlaps included. Case matters.
// No literal may be empty, and the engine hears only the first 500.
ScannerTables BuildScannerTables(const std::vector<std::string>& literals);

}  // namespace standin
