#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings/common/spam_class_set.hpp"
#include "settings/common/tag_scores.hpp"
#include "settings/common/text_set.hpp"

// An optional is empty when its key was not given; CSettings then answers with the Center's twin.
namespace VORNSDK {

struct ClassificationConfig {
    bool antiSpamEnabled = true;
    bool vodEnabled = true;
    bool vod2SpamEnabled = false;
    bool validBulkEnabled = false;
    std::optional<bool> rpdEnabled;
    std::optional<bool> exposeVtlVirus;
    bool blockByLocal = true;
    int32_t blockByLocalClass = kBulkClassNumber;  // Or kConfirmedClassNumber.
    bool shortCircuitEnabled = false;
    float shortCircuitThreshold = 0;  // 0: the Center decides.
    uint32_t proactivePatternsQueryModeClassMask = 16;
    uint32_t cpuConcurrency = 0;  // 0: no limit.
    uint32_t maxExtIPs = 10;
    uint32_t hashMask = 0;  // Which feature kinds travel hashed.
    TextSet messageIds;
};

struct CacheConfig {
    uint32_t classEntries = 10000;
    uint32_t vodEntries = 10000;
    bool manualCaching = false;
};

struct ArchiveConfig {
    uint32_t maxZipRecursiveDepth = 30;
    uint32_t maxZipIn = 500;
    uint32_t maxFilesToExtract = 0;      // 0: the Center decides.
    uint32_t maxKbToExtractPerFile = 0;  // Likewise.
};

struct ImageConfig {
    std::optional<uint32_t> queryMode;
    uint32_t inMemoryThresholdKb = 100;
};

struct IpReputationConfig {
    std::optional<bool> rblEnabled;
    TagScores tagScores;
};

}  // namespace VORNSDK
