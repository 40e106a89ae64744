#include "settings/config/outbound_config.hpp"

#include "kwb/text/pcre.hpp"
#include "settings/config/group_readers.hpp"

namespace VORNSDK {

namespace {

constexpr uint32_t kAllCounterBits = 0x7F;

// Each stem stands for three keys, which end in 1, 2 and 3.
constexpr struct {
    const char* stem;
    OutboundThresholds OutboundConfig::*thresholds;
} kThresholdKeys[] = {
    {"OSSuspectedThreshold", &OutboundConfig::suspectedThresholds},
    {"OSSpamThreshold", &OutboundConfig::spamThresholds},
    {"OSTotalThreshold", &OutboundConfig::totalThresholds},
    {"OSBulkThreshold", &OutboundConfig::bulkThresholds},
    {"OSConfirmedThreshold", &OutboundConfig::confirmedThresholds},
    {"OSVirusThreshold", &OutboundConfig::virusThresholds},
    {"OSRecipientsThreshold", &OutboundConfig::recipientsThresholds},
};

void ReadThresholds(const kwb::CKeyValueList& keys, OutboundConfig& config) {
    for (const auto& [stem, thresholds] : kThresholdKeys) {
        int number = 1;
        for (uint32_t& threshold : config.*thresholds) ReadKey(keys, {stem + std::to_string(number++), &threshold});
    }
}

std::shared_ptr<const kwb::CPCRE> CompileRegex(std::string_view pattern) {
    try {
        return std::make_shared<const kwb::CPCRE>(pattern, 0, kwb::CPCRE::kNoCeiling);
    } catch (const kwb::CPCREException& error) {
        ThrowBadConfiguration(error.what());
    }
}

}  // namespace

OutboundConfig ReadOutbound(const kwb::CKeyValueList& keys) {
    OutboundConfig config;
    const KeyRow rows[] = {
        {"OSCacheMaxEntries", &config.cacheMaxEntries},
        {"OSWindows", &config.windows},
        {"OSWindowSize", &config.windowSize},
        {"OSHeaderName", &config.headerName},
        {"OSHeaderformat", &config.headerFormat},
        {"OSResampleInterval", &config.resampleInterval},
        {"OSManualOutboundSamples", &config.manualOutboundSamples},
        {"OSPatternsCacheMaxEntries", &config.patternsCacheMaxEntries},
        {"OSPatternsWindows", &config.patternsWindows},
        {"OSPatternsWindowSize", &config.patternsWindowSize},
        {"OSPatternsThreshold", &config.patternsThreshold},
    };
    ReadKeys(keys, rows);
    ReadThresholds(keys, config);
    if (const uint32_t counters = keys.GetUnsigned("OSCounters").value_or(0); (counters & kAllCounterBits) != 0) {
        config.counters = counters;
    }
    if (const auto pattern = keys.GetString("OSRegex")) config.regex = CompileRegex(*pattern);
    return config;
}

}  // namespace VORNSDK
