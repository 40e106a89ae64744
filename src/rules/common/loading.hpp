#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace VORNSDK {

// The most that one rule set of the Center may expand to. It is read into memory whole, and gzip hides a thousand
// bytes in one.
inline constexpr size_t kMaxRuleDataSize = 64 * 1024 * 1024;

// How a loader's trace lines begin, up to the " - ".
struct LoaderNames {
    const char* reading;                 // before "Loading" and "File maping failed"
    const char* unknownError = reading;  // before "Unknown error"
};

// Runs `load`, which reads the rule file at `path`. False when it threw; only cancellation is passed on.
bool LoadRuleFile(const std::string& path, const LoaderNames& names, const std::function<void()>& load);

}  // namespace VORNSDK
