#pragma once

#include <algorithm>
#include <climits>

#include "kwb/platform/clock.hpp"

namespace kwb {

// The end of a time-out, so that a wait that is interrupted and taken up again lasts no longer for it.
class CDeadline {
public:
    // The cap keeps kForever from overflowing.
    explicit CDeadline(Milliseconds timeout) : end_(Now() + std::min<Milliseconds>(timeout, std::chrono::years(100))) {}

    Clock::TimePoint End() const { return end_; }
    bool Passed() const { return Now() >= end_; }
    Milliseconds Left() const { return std::max(std::chrono::ceil<Milliseconds>(end_ - Now()), Milliseconds(0)); }
    int PollTimeout() const { return static_cast<int>(std::min<Milliseconds::rep>(Left().count(), INT_MAX)); }

private:
    static Clock::TimePoint Now() { return std::chrono::steady_clock::now(); }

    Clock::TimePoint end_;
};

}  // namespace kwb
