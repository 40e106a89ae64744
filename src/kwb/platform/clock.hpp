#pragma once

#include <chrono>
#include <cstdint>

namespace kwb {

using Milliseconds = std::chrono::milliseconds;
using Seconds = std::chrono::seconds;

// The time-out of a wait without limit.
inline constexpr Milliseconds kForever = Milliseconds::max();

// The one source of time for ages, intervals and expiry.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Never goes back and never wraps.
    static TimePoint Now();
    static Milliseconds Since(TimePoint start) { return std::chrono::duration_cast<Milliseconds>(Now() - start); }

    // Seconds since 1970 in UTC. Follows the machine's clock, also backwards.
    static int64_t UnixSeconds();

    // Moves both readings forward for good, which lets a test age things without waiting. Time-outs of waits run in
    // real time and do not notice.
    static void Advance(Milliseconds amount);
};

// The hours by which the machine's zone is ahead of UTC while daylight saving applies, cut toward zero.
int SummerTimeZoneHours();

}  // namespace kwb
