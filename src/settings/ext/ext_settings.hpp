#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "settings/ext/av_ex_settings.hpp"
#include "settings/ext/image_parameters.hpp"
#include "settings/ext/message_ex_settings.hpp"
#include "settings/ext/rules_ex_settings.hpp"
#include "settings/ext/vod_threat_levels.hpp"
#include "settings/ext/websec_ex_settings.hpp"
#include "wire/stream.hpp"

namespace VORNSDK {

// What steers the connection and the background threads.
struct ServiceExSettings {
    std::chrono::minutes shortSyncInterval{5};
    std::chrono::minutes longSyncInterval{60};
    bool backoffEnabled = false;
    uint32_t connectionPoolIdleTimeMs = 3000;  // Accepted without effect.
    bool sleepModeEnabled = false;
    bool reportCountersEnabled = true;
    std::chrono::minutes reportCountersInterval{20};
};

// The "X-" keys that the Center sends at login, as a block of header lines. A default-constructed object holds the
// values in force before the first login. Each reply makes a new object: nothing carries over from the one before.
struct CExtSettings {
    // Never fails: unknown keys are ignored, and a malformed number reads as its valid beginning.
    static CExtSettings Parse(std::string text);
    static CExtSettings Read(QVStream& stream);
    void Write(QVStream& stream) const;

    std::string text;  // As received.
    ServiceExSettings service;
    ClassificationExSettings classification;
    AnalysisExSettings analysis;
    NdrExSettings ndr;
    OutboundExSettings outbound;
    IpReputationExSettings ipReputation;
    RulesExSettings rules;
    LocalViewExSettings localView;
    CVodThreatLevels threatLevels;
    ImageParameters image;
    WebSecExSettings webSec;
    CAVExSettings av;
};

}  // namespace VORNSDK
