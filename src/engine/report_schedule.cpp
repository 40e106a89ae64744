#include "engine/report_schedule.hpp"

namespace VORNSDK {

void ReportSchedule::RunCycle(const CSettings& settings) {
    const ServiceExSettings& wanted = settings.Ext().service;
    const bool isDue = wanted.reportCountersEnabled && timer_.IsDue(wanted.reportCountersInterval);
    if (!isDue || !activity_.IsActive() || !report_()) return;

    timer_.Restart();
    activity_.Clear();
}

}  // namespace VORNSDK
