#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "rules/fixed/fix_rule_set.hpp"

namespace VORNSDK {

// The rules by which the Center asks for pieces of a message's text. They come with its settings, at login.
struct FetchRuleSets {
    std::shared_ptr<const CFixRuleInstanceSettings> rfc822;      // sees the raw message
    std::shared_ptr<const CFixRuleInstanceSettings> html;        // sees the decoded text parts
    std::shared_ptr<const CFixRuleInstanceSettings> attachment;  // sees nothing so far
};

// Compiles the "x-fetch-rfc822", "x-fetch-html" and "x-fetch-att" headers of the Center's settings. No set is null.
FetchRuleSets BuildFetchRuleInstanceSettings(std::string_view settingsText, uint32_t maxScan);

}  // namespace VORNSDK
