/*
 * Copies configuration keys into two plain structs through tables that pair each key name with the
 * address of the member it fills. ReadRules and ReadLocalView share no state and can run in either
 * order. Neither one judges the values or fills gaps from elsewhere.
 */
#include "settings/config/rules_config.hpp"

#include "settings/config/group_readers.hpp"

namespace VORNSDK {

RulesConfig ReadRules(const kwb::CKeyValueList& keys) {
    RulesConfig config;
    // The member's type decides what a missing key looks like: an optional stays empty, while
    // backgroundSynchronizedPatterns stays true and senderHeaders stays an empty string, so for
    // these two absence cannot be told from that value.
    const KeyRow rows[] = {
        {"ProactivePatternsEnabled", &config.proactivePatternsEnabled},
        {"BackgroundSynchronizedPatterns", &config.backgroundSynchronizedPatterns},
        {"SWCustomRulesDistributionURL", &config.swCustomRulesDistributionUrl},
        {"LocalCustomRulesDistributionURL", &config.localCustomRulesDistributionUrl},
        {"QVRulesDescriptionURL", &config.rulesDescriptionUrl},
        {"QVRulesDescriptionRefreshMin", &config.rulesDescriptionRefreshMin},
        {"WBLHeaderListFrom", &config.senderHeaders},
    };
    ReadKeys(keys, rows);
    return config;
}

LocalViewConfig ReadLocalView(const kwb::CKeyValueList& keys) {
    LocalViewConfig config;
    const KeyRow rows[] = {
        {"LocalViewEnabled", &config.enabled},
        {"LocalViewCustomRulesEnabled", &config.customRulesEnabled},
        {"LocalViewCustomMaxRulesNum", &config.customMaxRulesNum},
        {"LocalView_ConfirmedThreshold", &config.confirmedThreshold},
        {"LocalView_BulkThreshold", &config.bulkThreshold},
        {"LocalView_SuspectedThreshold", &config.suspectedThreshold},
        {"LocalView_NonSpamThreshold", &config.nonSpamThreshold},
    };
    ReadKeys(keys, rows);
    return config;
}

}  // namespace VORNSDK
