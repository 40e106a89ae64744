#pragma once

#include <utility>

#include "kwb/platform/clock.hpp"

namespace VORNSDK {

// Tells a background step when it is due. The interval comes with each question, as a login may change it.
class RepeatTimer {
public:
    enum class First { AtOnce, AfterInterval };

    explicit RepeatTimer(First first) : dueAtOnce_(first == First::AtOnce) {}

    bool IsDue(kwb::Milliseconds interval) const { return dueAtOnce_ || kwb::Clock::Since(last_) >= interval; }

    // For a step that is about to run. Should the first run fail, the step is due again an interval after it began.
    void Begin() {
        if (std::exchange(dueAtOnce_, false)) last_ = kwb::Clock::Now();
    }

    // For a step that has succeeded. One that has failed stays due, and so is tried again in the next cycle.
    void Restart() {
        dueAtOnce_ = false;
        last_ = kwb::Clock::Now();
    }

private:
    bool dueAtOnce_;
    kwb::Clock::TimePoint last_ = kwb::Clock::Now();
};

}  // namespace VORNSDK
