#include "engine/report_schedule.hpp"

#include "kwb/base/singleton.hpp"

namespace VORNSDK {

// The turn may be held by a thread of a parent that forked, which the child does not have.
ReportSchedule::Shared& ReportSchedule::OfProcess() { return kwb::KWBForkSingleton<Shared>::Instance(); }

void ReportSchedule::RunCycle(const CSettings& settings) {
    const std::unique_lock turn(shared_.turn, std::try_to_lock);
    if (!turn) return;
    const ServiceExSettings& wanted = settings.Ext().service;
    const bool isDue = wanted.reportCountersEnabled && shared_.timer.IsDue(wanted.reportCountersInterval);
    if (!isDue || !shared_.activity.IsActive() || !report_()) return;

    shared_.timer.Restart();
    shared_.activity.Clear();
}

}  // namespace VORNSDK
