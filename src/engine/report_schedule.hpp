#pragma once

#include <functional>
#include <mutex>

#include "engine/repeat_timer.hpp"
#include "kwb/http/activity_watch.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

// Has the counters reported at the interval that the Center sets, but only after something has been classified.
class ReportSchedule {
public:
    // When a report last went out, and whether anything was classified since. The engines of a process share one,
    // so that one report of any of them serves them all for an interval.
    struct Shared {
        std::mutex turn;  // held by the engine that is reporting
        kwb::http::ActivityWatch activity;
        RepeatTimer timer{RepeatTimer::First::AfterInterval};
    };
    // Starts with the first engine, and outlives every one.
    static Shared& OfProcess();

    // `report` tells whether the Center took the report. If not, the next cycle tries again.
    explicit ReportSchedule(std::function<bool()> report, Shared& shared = OfProcess())
        : report_(std::move(report)), shared_(shared) {}

    // A cycle that finds another engine reporting leaves the report to that one.
    void RunCycle(const CSettings& settings);

private:
    const std::function<bool()> report_;
    Shared& shared_;
};

}  // namespace VORNSDK
