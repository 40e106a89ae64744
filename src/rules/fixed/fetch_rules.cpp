#include "rules/fixed/fetch_rules.hpp"

#include "kwb/text/header_block.hpp"

namespace VORNSDK {

FetchRuleSets BuildFetchRuleInstanceSettings(std::string_view settingsText, uint32_t maxScan) {
    const kwb::CHeaderBlock settings(settingsText);
    const auto loadFetchRules = [&](std::string_view kind) {
        auto set = std::make_shared<CFixRuleInstanceSettings>(maxScan);
        for (const std::string& record : settings.GetValues(kind)) set->AddFetchRule(record);
        set->CompileOwnText();
        return set;
    };
    return {.rfc822 = loadFetchRules("x-fetch-rfc822"),
            .html = loadFetchRules("x-fetch-html"),
            .attachment = loadFetchRules("x-fetch-att")};
}

}  // namespace VORNSDK
