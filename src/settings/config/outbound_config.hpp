#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kwb {
class CPCRE;
}

namespace VORNSDK {

// Thresholds 1 to 3 of one sender counter.
using OutboundThresholds = std::array<uint32_t, 3>;

// The "OS..." keys of outbound sender tracking.
struct OutboundConfig {
    uint32_t cacheMaxEntries = 0;
    uint32_t counters = 7;  // One of the low seven bits is always set.
    uint32_t windows = 5;
    uint32_t windowSize = 60;
    std::string headerName = "from";
    uint32_t headerFormat = 1;
    std::shared_ptr<const kwb::CPCRE> regex;  // Null without OSRegex.
    uint32_t resampleInterval = 600;
    bool manualOutboundSamples = true;

    OutboundThresholds suspectedThresholds = {1, 0, 0};
    OutboundThresholds spamThresholds = {5, 0, 0};
    OutboundThresholds totalThresholds = {100, 0, 0};
    OutboundThresholds bulkThresholds = {};
    OutboundThresholds confirmedThresholds = {};
    OutboundThresholds virusThresholds = {};
    OutboundThresholds recipientsThresholds = {};

    uint32_t patternsCacheMaxEntries = 1000000;
    uint32_t patternsWindows = 0;  // For these three, 0 stands for the X-OutboundSpam-LocalRPD... twin.
    uint32_t patternsWindowSize = 0;
    uint32_t patternsThreshold = 0;
};

}  // namespace VORNSDK
