/*
 * Builds three sets of fetch rules from one settings text, each from the headers of its own name,
 * and compiles each after its last rule; without such headers a set is empty.
 */
#include "rules/fixed/fetch_rules.hpp"

#include "kwb/text/header_block.hpp"

namespace VORNSDK {

FetchRuleSets BuildFetchRuleInstanceSettings(std::string_view settingsText, uint32_t maxScan) {
    const kwb::CHeaderBlock settings(settingsText);
    const auto build = [&](std::string_view kind) {
        auto set = std::make_shared<CFixRuleInstanceSettings>(maxScan);
        set->LoadFetchRules(kind, settings);
        set->CompileOwnText();
        return set;
    };
    return {.rfc822 = build("x-fetch-rfc822"), .html = build("x-fetch-html"), .attachment = build("x-fetch-att")};
}

}  // namespace VORNSDK
