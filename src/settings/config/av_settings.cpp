#include "settings/config/av_settings.hpp"

#include "kwb/base/trace.hpp"
#include "settings/common/av_intervals.hpp"
#include "settings/config/group_readers.hpp"

namespace VORNSDK {

namespace {

struct NamedScanMode {
    const char* name;
    AVScanMode mode;
};

constexpr NamedScanMode kMedium = {"Medium", AVScanMode::Medium};
constexpr NamedScanMode kScanModes[] = {
    {"Low", AVScanMode::Low}, kMedium, {"High", AVScanMode::High}, {"VeryHigh", AVScanMode::VeryHigh}};

NamedScanMode FindScanMode(const std::string& name) {
    for (const NamedScanMode& known : kScanModes) {
        if (name == known.name) return known;
    }
    kwb::KwbTrace("[CAVSettings::Init] Illegal value %s for AVScanMode, setting  to \"Medium\"", name.c_str());
    return kMedium;
}

}  // namespace

CAVSettings ReadAV(const kwb::CKeyValueList& keys) {
    CAVSettings settings;
    const KeyRow rows[] = {
        {"AVLibPath", &settings.libPath},
        {"AVDefPath", &settings.defPath, KeyRule::ZeroIsAbsent},
        {"AVWaitForUpdatedDefFiles", &settings.waitForUpdatedDefFiles, KeyRule::NumericSwitch},
        {"AVDefFilesBackupEnabled", &settings.defFilesBackupEnabled, KeyRule::NumericSwitch},
        {"AVMemoryLimitation", &settings.memoryLimitation},
        {"AV-Enabled", &settings.enabled, KeyRule::NumericSwitch},
        {"AV-UpdateURL", &settings.updateUrl},
        {"AV-UpdateURLIntervalMin", &settings.updateIntervalMin},
        {"AV-FullUpdateIntervalMin", &settings.fullUpdateIntervalMin},
        {"AV-IncrementalUpdateMode", &settings.incrementalUpdateMode, KeyRule::NumericSwitch},
        {"AV2VOD", &settings.av2Vod, KeyRule::NumericSwitch},
        {"AddAVNamesToRefID", &settings.addAVNamesToRefId, KeyRule::NumericSwitch},
        {"RunAVIfSpam", &settings.runAVIfSpam, KeyRule::NumericSwitch},
        {"LogVirusTransactions", &settings.logVirusTransactions, KeyRule::NumericSwitch},
    };
    ReadKeys(keys, rows);
    settings.defPath = ConfiguredFolder(settings.defPath);

    if (const auto name = keys.GetString("AVScanMode")) {
        const NamedScanMode scanMode = FindScanMode(*name);
        kwb::KwbTrace("[CAVSettings::Init] Setting AVScanMode to \"%s\"", scanMode.name);
        settings.scanMode = scanMode.mode;
    }
    if (const auto list = keys.GetString("RunAVIfSpamClassifications")) {
        settings.runAVIfSpamClassifications = ParseSpamClassSet(*list);
    }
    if (settings.updateIntervalMin && settings.fullUpdateIntervalMin) {
        WarnIfInverted({.updateMin = *settings.updateIntervalMin, .fullUpdateMin = *settings.fullUpdateIntervalMin});
    }
    return settings;
}

}  // namespace VORNSDK
