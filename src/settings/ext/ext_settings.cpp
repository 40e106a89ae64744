/*
 * Converts between the Center's block of header lines and CExtSettings. Read takes the text from a
 * stream and hands it to Parse, which indexes it once and lets one reader per group pick out its
 * keys. Write sends back the stored text and not the parsed members, so a member changed after
 * Parse does not reach the stream.
 */
#include "settings/ext/ext_settings.hpp"

#include <utility>

#include "kwb/base/trace.hpp"
#include "settings/common/url_passwords.hpp"
#include "settings/ext/ext_readers.hpp"
#include "wire/resolver_string.hpp"

namespace VORNSDK {

namespace {

ServiceExSettings ReadServiceEx(const CExtKeys& keys) {
    ServiceExSettings settings;
    const KeyRow rows[] = {
        {"X-ShortSyncInterval", &settings.shortSyncInterval},
        {"X-LongSyncInterval", &settings.longSyncInterval},
        {"X-Backoff-Enabled", &settings.backoffEnabled},
        {"X-ConnectionPoolIdleTime", &settings.connectionPoolIdleTimeMs, KeyRule::ZeroIsAbsent},
        {"X-EnableSleepMode", &settings.sleepModeEnabled},
    };
    ReadKeys(keys, rows);
    // Reporting is on by default, but only a reply that says so may change its interval.
    if (const std::optional<bool> enabled = keys.GetBool("X-ReportCountersEnabled")) {
        settings.reportCountersEnabled = *enabled;
        // An interval sent without the switch, or along with a switch that is off, is ignored and
        // the 20 minutes stay.
        if (*enabled) ReadKey(keys, {"X-ReportCountersIntervalMin", &settings.reportCountersInterval});
    }
    return settings;
}

}  // namespace

CExtSettings CExtSettings::Parse(std::string text) {
    // The keys have to be built before the next lines move the text away.
    const CExtKeys keys(text);
    CExtSettings settings;
    settings.text = std::move(text);
    settings.service = ReadServiceEx(keys);
    settings.classification = ReadClassificationEx(keys);
    settings.analysis = ReadAnalysisEx(keys);
    settings.ndr = ReadNdrEx(keys);
    settings.outbound = ReadOutboundEx(keys);
    settings.ipReputation = ReadIpReputationEx(keys);
    settings.rules = ReadRulesEx(keys);
    settings.localView = ReadLocalViewEx(keys);
    settings.threatLevels.Parse(keys.Headers());
    settings.image = ReadImageParameters(keys);
    settings.webSec = ReadWebSecEx(keys);
    settings.av = ReadAVEx(keys);
    return settings;
}

CExtSettings CExtSettings::Read(QVStream& stream) {
    std::string text = ReadString16(stream);
    // The trace gets a masked copy, while the text that is parsed and kept still holds the
    // passwords. It has to come before the move into Parse.
    kwb::KwbTrace("CExtSettings::Read() - ExtSettings:\n%s", MaskPasswordsOfUrls(text).c_str());
    return Parse(std::move(text));
}

void CExtSettings::Write(QVStream& stream) const {
    WriteLines16(stream, text);
    kwb::KwbTrace("CExtSettings::Write() - ExtSettings:\n%s", MaskPasswordsOfUrls(text).c_str());
}

}  // namespace VORNSDK
