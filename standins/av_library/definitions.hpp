#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The definition files of the stand-in scanning library. Both files of a set, and both of an increment, look alike:
//
//     version 100
//     Demo.Marker 1 1 some made-up bytes      name, type, accuracy, and the rest of the line as the pattern
//     !fail-get 17                            a fault to play
//
// The faults: "fail-get CODE" refuses that query, "fail-scan" makes a scan end in an error and "throw" in an exception,
// "no-end" leaves out the end-of-object events, "no-nul" fills the buffer of a text with '#' instead of ending it,
// "fail-merge" in an increment stops its merge half-way, and "init-reads PATH" has each new context, before it is
// ready, make PATH.held and read the FIFO at PATH, when there is one, until nobody holds it open for writing.
namespace standin::av {

inline constexpr char kMainFile[] = "antivir-v2.def";
inline constexpr char kSecondaryFile[] = "zqengcon-v2.def";

struct Threat {
    std::string name;
    int32_t type = 0;
    int32_t accuracy = 0;
    std::string pattern;
};

struct Definitions {
    std::string version;
    std::vector<Threat> threats;
    std::set<std::string> faults;
};

// Empty when a file is missing or malformed, or when the two differ in their version.
std::optional<Definitions> LoadDefinitions(const std::string& folder);

// Appends the lines of each incremental file to its counterpart in the folder, which takes over its version. The files
// are rewritten in place, one after the other, so that a reader who does not wait sees a broken set.
bool MergeDefinitions(const std::string& folder, const std::string& mainIncrement,
                      const std::string& secondaryIncrement);

}  // namespace standin::av
