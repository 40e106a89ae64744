/*
 * Builds the MIB on first use and serves it in three ways: single counters by name, a full report
 * sent through a session, and a StatsListener. The two readers begin with Start, so they find a
 * built tree whichever call comes first. startLock_ guards the building and the listener, while
 * started_ lets later calls pass without the lock.
 */
#include "stats/stats_server.hpp"

#include "kwb/base/trace.hpp"
#include "kwb/threads/cancellation.hpp"
#include "stats/counter_report.hpp"
#include "stats/mib_walk.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

constexpr int32_t kCounterReportKind = 200;

}  // namespace

CStatsServer::CStatsServer(const CSettings& settings, const CStatsCollector& stats, EnabledServices enabledServices)
    : config_(settings.Config().statServer),
      instanceId_(settings.Config().instanceId),
      mib_(stats, std::move(enabledServices)) {}

void CStatsServer::Start() {
    // A log callback that comes back into Start while the listener is being made returns here,
    // without touching startLock_, which its thread still holds.
    if (started_) return;
    const kwb::CSyncObjectGuard lock(startLock_);
    if (started_) return;

    mib_.AddMib();
    // Set before the listener can log, as the host's log callback may ask for a counter.
    started_ = true;
    if (!config_.disabled) listener_.emplace(config_, mib_);
}

void CStatsServer::Stop() noexcept {
    const kwb::CAutoDisableCancel noCancel;
    const kwb::CSyncObjectGuard lock(startLock_);
    // started_ stays set, so a later Start makes no new listener.
    listener_.reset();
}

std::optional<int32_t> CStatsServer::GetCounterInt(std::string_view name) {
    Start();
    return ReadCounter(*mib_.Root(), name);
}

bool CStatsServer::ReportCounters2Center(CSession& session) {
    Start();
    const std::string counters = FormatReport(ReadAllScalars(*mib_.Root()));
    // The exchange gives the first report to one caller alone: an instance "42" sends "1.42" once
    // and "0.42" after that.
    const std::string origin = (isFirstReport_.exchange(false) ? "1." : "0.") + instanceId_;
    try {
        session.Report2Center({.kind = kCounterReportKind, .firstText = counters, .secondText = origin});
    } catch (const CException& error) {
        // Log watchers match this line as it is spelled.
        kwb::KwbTrace("CStatsServer::ReportCounters2Center() Falied to send report to center: %s (eroor code %d)",
                      error.Text(), error.Code());
        return false;
    }
    kwb::KwbTrace("[%s:%d] [CStatsServer::ReportCounters2Center()] Report was successfully sent to center.", KWB_HERE);
    return true;
}

}  // namespace VORNSDK
