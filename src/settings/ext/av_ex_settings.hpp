#pragma once

#include <cstdint>
#include <string>

#include "settings/common/spam_class_set.hpp"

namespace VORNSDK {

// The Center's side of virus scanning. Every value has a twin in CAVSettings, so ask CSettings for the outcome.
struct CAVExSettings {
    bool enabled = false;
    std::string updateUrl;
    uint32_t updateIntervalMin = 60;
    uint32_t fullUpdateIntervalMin = 7200;
    bool incrementalUpdateMode = true;
    bool av2Vod = false;
    bool addAVNamesToRefId = false;
    bool runAVIfSpam = true;
    SpamClassSet runAVIfSpamClassifications = {kBulkClassNumber, kConfirmedClassNumber};
    bool logVirusTransactions = true;
};

}  // namespace VORNSDK
