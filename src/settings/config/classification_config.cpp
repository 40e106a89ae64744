#include "settings/config/classification_config.hpp"

#include "kwb/base/ascii.hpp"
#include "settings/config/group_readers.hpp"

namespace VORNSDK {

ClassificationConfig ReadClassification(const kwb::CKeyValueList& keys) {
    ClassificationConfig config;
    const KeyRow rows[] = {
        {"AntiSpamEnabled", &config.antiSpamEnabled},
        {"VodEnabled", &config.vodEnabled},
        {"Vod2SpamEnabled", &config.vod2SpamEnabled},
        {"ValidBulkEnabled", &config.validBulkEnabled},
        {"RPDEnabled", &config.rpdEnabled},
        {"ExposeVtlVirus", &config.exposeVtlVirus, KeyRule::NumericSwitch},
        {"BlockByLocal", &config.blockByLocal},
        {"ShortCircuitEnabled", &config.shortCircuitEnabled},
        {"ShortCircuitThreshold", &config.shortCircuitThreshold},
        {"ProactivePatternsQueryModeClassMask", &config.proactivePatternsQueryModeClassMask},
        {"CpuConcurrency", &config.cpuConcurrency},
        {"MaxExtIPs", &config.maxExtIPs},
        {"Hash", &config.hashMask},
        {"Message-ID", &config.messageIds},
    };
    ReadKeys(keys, rows);
    if (kwb::EqualsNoCase(keys.GetString("BlockByLocalResponse").value_or(""), "confirmed")) {
        config.blockByLocalClass = kConfirmedClassNumber;
    }
    return config;
}

CacheConfig ReadCache(const kwb::CKeyValueList& keys) {
    CacheConfig config;
    const KeyRow rows[] = {
        {"ClassCacheMaxEntries", &config.classEntries},
        {"VodCacheMaxEntries", &config.vodEntries},
        {"ManualCaching", &config.manualCaching},
    };
    ReadKeys(keys, rows);
    return config;
}

ArchiveConfig ReadArchive(const kwb::CKeyValueList& keys) {
    ArchiveConfig config;
    const KeyRow rows[] = {
        {"MaxZipRecursiveDepth", &config.maxZipRecursiveDepth},
        {"MaxZipIn", &config.maxZipIn},
        {"MaxFilesToExtractFromArchive", &config.maxFilesToExtract},
        {"MaxLenToExtractFromEachArchivedFileInKb", &config.maxKbToExtractPerFile},
    };
    ReadKeys(keys, rows);
    return config;
}

ImageConfig ReadImage(const kwb::CKeyValueList& keys) {
    ImageConfig config;
    const KeyRow rows[] = {
        {"ImageQueryMode", &config.queryMode},
        {"ImageInMemoryProcThreshold", &config.inMemoryThresholdKb},
    };
    ReadKeys(keys, rows);
    return config;
}

IpReputationConfig ReadIpReputation(const kwb::CKeyValueList& keys) {
    IpReputationConfig config;
    config.rblEnabled = keys.GetBool("QVIPRepRBLEnabled");
    if (config.rblEnabled.value_or(true)) {
        config.tagScores = ParseTagScores(keys.GetString("QVIPRepRBL_Tags").value_or(""), ExtraBlanks::Skipped);
    }
    return config;
}

}  // namespace VORNSDK
