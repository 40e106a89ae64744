#pragma once

#include <cstdint>
#include <string>

// The Center's side of the rule engines. Where a configuration key is a twin, ask CSettings for the outcome.
namespace VORNSDK {

struct RulesExSettings {
    bool proactivePatternsEnabled = true;

    // An engine asks for its rule sets only when its mask is not 0.
    uint32_t ruleSetMask = 0;
    uint32_t fixedRuleSetMask = 0;
    uint32_t compoundRuleSetMask = 0;
    uint32_t evalRuleSetMask = 0;

    // Scan limits, in bytes.
    uint32_t maxScanFetch = 51200;
    uint32_t maxScanFixRule0 = 51200;  // Serves scan mode 1.
    uint32_t maxScanFixRule2 = 51200;
    uint32_t maxScanFixRule3 = 51200;
    uint32_t maxScanFixRule4 = 51200;

    std::string swCustomRulesDistributionUrl;
    std::string localCustomRulesDistributionUrl;
    std::string rulesDescriptionUrl;
    float rulesDescriptionRefreshMin = 10;
    std::string freemailConfigUrls = "http://static.vornsdk.invalid/static/freemail/freemail_config";
};

struct LocalViewThresholds {
    float confirmed = 10;
    float bulk = 5;
    float suspected = 0;
    float nonSpam = 0;
};

struct LocalViewExSettings {
    bool enabled = false;
    bool customRulesEnabled = false;
    LocalViewThresholds thresholds;
};

}  // namespace VORNSDK
