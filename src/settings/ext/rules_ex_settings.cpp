#include "settings/ext/rules_ex_settings.hpp"

#include "settings/ext/ext_readers.hpp"

namespace VORNSDK {

RulesExSettings ReadRulesEx(const CExtKeys& keys) {
    RulesExSettings settings;
    const KeyRow rows[] = {
        {"X-ProactivePatternsEnabled", &settings.proactivePatternsEnabled},
        {"X-RuleSetMask", &settings.ruleSetMask},
        {"X-FixedRuleSetMask", &settings.fixedRuleSetMask},
        {"X-CompoundRuleSetMask", &settings.compoundRuleSetMask},
        {"X-EvalRuleSetMask", &settings.evalRuleSetMask},
        {"X-MaxScanFetch", &settings.maxScanFetch},
        {"X-MaxScanFixRule_0", &settings.maxScanFixRule0},
        {"X-MaxScanFixRule_2", &settings.maxScanFixRule2},
        {"X-MaxScanFixRule_3", &settings.maxScanFixRule3},
        {"X-MaxScanFixRule_4", &settings.maxScanFixRule4},
        {"X-SWCustomRulesDistributionURL", &settings.swCustomRulesDistributionUrl},
        {"X-LocalCustomRulesDistributionURL", &settings.localCustomRulesDistributionUrl},
        {"X-QVRulesDescriptionURL", &settings.rulesDescriptionUrl},
        {"X-QVRulesDescriptionRefreshMin", &settings.rulesDescriptionRefreshMin},
    };
    ReadKeys(keys, rows);
    if (keys.GetBool("X-FreeMailConfig-Enabled").value_or(false)) {
        ReadKey(keys, {"X-FreemailConfigURLs", &settings.freemailConfigUrls});
    }
    return settings;
}

LocalViewExSettings ReadLocalViewEx(const CExtKeys& keys) {
    LocalViewExSettings settings;
    const KeyRow rows[] = {
        {"X-LocalViewEnabled", &settings.enabled},
        {"X-LocalViewCustomRulesEnabled", &settings.customRulesEnabled},
        {"X-LocalView_ConfirmedThreshold", &settings.thresholds.confirmed},
        {"X-LocalView_BulkThreshold", &settings.thresholds.bulk},
        {"X-LocalView_SuspectedThreshold", &settings.thresholds.suspected},
        {"X-LocalView_NonSpamThreshold", &settings.thresholds.nonSpam},
    };
    ReadKeys(keys, rows);
    return settings;
}

}  // namespace VORNSDK
