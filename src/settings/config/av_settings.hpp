#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings/common/spam_class_set.hpp"

namespace VORNSDK {

// The numbers are those of the anti-virus library.
enum class AVScanMode : uint32_t { Low = 0, High = 1, Medium = 4, VeryHigh = 5 };

// The configuration keys of virus scanning.
struct CAVSettings {
    std::string libPath = "zqeng000.so";
    std::string defPath = "./";  // Ends with "/".
    AVScanMode scanMode = AVScanMode::Medium;
    bool waitForUpdatedDefFiles = false;
    bool defFilesBackupEnabled = true;
    uint32_t memoryLimitation = 0;

    // Empty when not given; CSettings then answers with the Center's twin.
    std::optional<bool> enabled;
    std::optional<std::string> updateUrl;
    std::optional<uint32_t> updateIntervalMin;
    std::optional<uint32_t> fullUpdateIntervalMin;
    std::optional<bool> incrementalUpdateMode;
    std::optional<bool> av2Vod;
    std::optional<bool> addAVNamesToRefId;
    std::optional<bool> runAVIfSpam;
    std::optional<SpamClassSet> runAVIfSpamClassifications;
    std::optional<bool> logVirusTransactions;
};

}  // namespace VORNSDK
