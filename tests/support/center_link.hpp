#pragma once

#include <functional>
#include <string>

#include "center/session_broker.hpp"
#include "core/stats_collector.hpp"
#include "standins/center/center.hpp"
#include "tests/support/temp_folder.hpp"

namespace test {

// A broker that leads to a stand-in Center, as an engine would set it up. Its network thread is not started.
struct CenterLink {
    // Keys in `moreConfig` take precedence over those that lead to the Center and to the folder.
    explicit CenterLink(const standin::Center& center, const std::string& moreConfig = "") {
        const std::string prefix = moreConfig.empty() ? "" : moreConfig + ";";
        settings = VORNSDK::CSettings::Create(prefix + center.Config() + ";TempDir=" + folder.Path());
        broker.SetResolveHostCallback(kwb::ResolveHostIPv4);
        broker.SetBackgroundConnectionStatus(true);
        broker.Init({.settings = settings, .stats = &stats, .onCenterSettingsChanged = [this](const auto& changed) {
                         if (onCenterSettingsChanged) onCenterSettingsChanged(*changed);
                     }});
    }

    // The current session; the first use logs in.
    VORNSDK::CPtr<VORNSDK::CSession> operator->() { return broker.GetSession(); }

    TempFolder folder;
    VORNSDK::CStatsCollector stats;
    VORNSDK::CPtr<VORNSDK::CSettings> settings;
    std::function<void(const VORNSDK::CSettings&)> onCenterSettingsChanged;
    VORNSDK::CSessionBroker broker;
};

}  // namespace test
