#pragma once

#include <functional>

#include "engine/repeat_timer.hpp"
#include "kwb/http/activity_watch.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

// Has the counters reported at the interval that the Center sets, but only after something has been classified.
class ReportSchedule {
public:
    // `report` tells whether the Center took the report. If not, the next cycle tries again.
    explicit ReportSchedule(std::function<bool()> report) : report_(std::move(report)) {}

    // From one thread at a time.
    void RunCycle(const CSettings& settings);

private:
    const std::function<bool()> report_;
    kwb::http::ActivityWatch activity_;
    RepeatTimer timer_{RepeatTimer::First::AfterInterval};
};

}  // namespace VORNSDK
