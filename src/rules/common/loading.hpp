#pragma once

#include <functional>
#include <string>

#include "center/reply_limits.hpp"

namespace VORNSDK {

// How a loader's trace lines begin, up to the " - ".
struct LoaderNames {
    const char* reading;                 // before "Loading" and "File maping failed"
    const char* unknownError = reading;  // before "Unknown error"
};

// Runs `load`, which reads the rule file at `path`. False when it threw; only cancellation is passed on.
bool LoadRuleFile(const std::string& path, const LoaderNames& names, const std::function<void()>& load);

}  // namespace VORNSDK
