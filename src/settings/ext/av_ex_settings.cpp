/*
 * Builds the Center's side of the virus scanning settings from its "X-" keys. Most keys go through
 * one table; the update address and the class list are read apart, because one is traced when it
 * is missing and the other has to be parsed.
 */
#include "settings/ext/av_ex_settings.hpp"

#include "kwb/base/trace.hpp"
#include "settings/common/av_intervals.hpp"
#include "settings/ext/ext_readers.hpp"

namespace VORNSDK {

CAVExSettings ReadAVEx(const CExtKeys& keys) {
    CAVExSettings settings;
    const KeyRow rows[] = {
        {"X-AV-Enabled", &settings.enabled},
        {"X-AV-UpdateURLIntervalMin", &settings.updateIntervalMin},
        {"X-AV-FullUpdateIntervalMin", &settings.fullUpdateIntervalMin},
        {"X-AV-IncrementalUpdateMode", &settings.incrementalUpdateMode},
        {"X-AV2VOD", &settings.av2Vod},
        {"X-AddAVNamesToRefID", &settings.addAVNamesToRefId},
        {"X-RunAVIfSpam", &settings.runAVIfSpam},
        {"X-LogVirusTransactions", &settings.logVirusTransactions},
    };
    ReadKeys(keys, rows);
    if (const auto url = keys.GetString("X-AV-UpdateURL")) {
        settings.updateUrl = *url;
    } else {
        // A missing address is only traced: updateUrl stays empty and enabled keeps its value.
        kwb::KwbTrace("[%s:%d] [CAVExSettings::Init()] URL for updating Quenta AV definition files is not defined.",
                      KWB_HERE);
    }
    if (const auto list = keys.GetString("X-RunAVIfSpamClassifications")) {
        // A given list replaces the default pair of bulk and confirmed rather than adding to it.
        settings.runAVIfSpamClassifications = ParseSpamClassSet(*list);
    }
    // Must follow ReadKeys to see the intervals in force. If only one was sent, it is compared
    // with the default of the other, 60 or 7200. Only copies are passed, so the settings stay as
    // read.
    WarnIfInverted({.updateMin = settings.updateIntervalMin, .fullUpdateMin = settings.fullUpdateIntervalMin});
    return settings;
}

}  // namespace VORNSDK
