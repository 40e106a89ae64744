#pragma once

#include <functional>
#include <string>

#include "rules/common/rule_line.hpp"

namespace VORNSDK {

// How an engine's trace lines begin, up to the " - ".
struct LocalFileTraceNames {
    const char* reading;       // before "Loading" and "File maping failed"
    const char* unknownError;  // before "Unknown error"
};

enum class LocalFileResult {
    Failed,       // no regular file, or an error, which was traced
    WrongFormat,  // reading stopped after the sixth unknown line
    Read,
};

// Hands every line of a local rule file that is not empty to `onLine`, the unknown ones too. Throws only cancellation.
LocalFileResult ReadLocalRuleFile(const std::string& path, const LocalFileTraceNames& names,
                                  const std::function<void(const RuleLine&)>& onLine);

}  // namespace VORNSDK
