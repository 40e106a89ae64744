#pragma once

#include <cstdint>
#include <optional>
#include <string>

// An optional is empty when its key was not given; CSettings then answers with the Center's twin.
namespace VORNSDK {

struct RulesConfig {
    std::optional<bool> proactivePatternsEnabled;
    bool backgroundSynchronizedPatterns = true;
    std::optional<std::string> swCustomRulesDistributionUrl;
    std::optional<std::string> localCustomRulesDistributionUrl;
    std::optional<std::string> rulesDescriptionUrl;
    std::optional<float> rulesDescriptionRefreshMin;
    std::string senderHeaders;  // The comma list that the black and white From lists examine.
};

struct LocalViewConfig {
    std::optional<bool> enabled;
    std::optional<bool> customRulesEnabled;
    uint32_t customMaxRulesNum = 20;  // Accepted without effect.
    std::optional<float> confirmedThreshold;
    std::optional<float> bulkThreshold;
    std::optional<float> suspectedThreshold;
    std::optional<float> nonSpamThreshold;
};

}  // namespace VORNSDK
