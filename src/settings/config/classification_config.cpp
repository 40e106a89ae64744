#include "settings/config/classification_config.hpp"

#include "kwb/base/ascii.hpp"
#include "settings/config/group_readers.hpp"

namespace VORNSDK {

ClassificationConfig ReadClassification(const kwb::CKeyValueList& keys) {
    ClassificationConfig config;
    ReadKeys(keys, {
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
                   });
    if (kwb::EqualsNoCase(keys.GetString("BlockByLocalResponse").value_or(""), "confirmed")) {
        config.blockByLocalClass = kConfirmedClassNumber;
    }
    return config;
}

CacheConfig ReadCache(const kwb::CKeyValueList& keys) {
    CacheConfig config;
    ReadKeys(keys, {
                       {"ClassCacheMaxEntries", &config.classEntries},
                       {"VodCacheMaxEntries", &config.vodEntries},
                       {"ManualCaching", &config.manualCaching},
                   });
    return config;
}

ArchiveConfig ReadArchive(const kwb::CKeyValueList& keys) {
    ArchiveConfig config;
    ReadKeys(keys, {
                       {"MaxZipRecursiveDepth", &config.maxZipRecursiveDepth},
                       {"MaxZipIn", &config.maxZipIn},
                       {"MaxFilesToExtractFromArchive", &config.maxFilesToExtract},
                       {"MaxLenToExtractFromEachArchivedFileInKb", &config.maxKbToExtractPerFile},
                   });
    return config;
}

ImageConfig ReadImage(const kwb::CKeyValueList& keys) {
    ImageConfig config;
    ReadKeys(keys, {
                       {"ImageQueryMode", &config.queryMode},
                       {"ImageInMemoryProcThreshold", &config.inMemoryThresholdKb},
                   });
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
