#pragma once

#include <functional>
#include <string>

#include "rules/common/loading.hpp"
#include "rules/common/rule_line.hpp"

namespace VORNSDK {

enum class LocalFileResult {
    Failed,       // no regular file, or an error, which was traced
    WrongFormat,  // reading stopped after the sixth unknown line
    Read,
};

// Hands every line of a local rule file that is not empty to `onLine`, the unknown ones too. Throws only cancellation.
LocalFileResult ReadLocalRuleFile(const std::string& path, const LoaderNames& names,
                                  const std::function<void(const RuleLine&)>& onLine);

}  // namespace VORNSDK
