/*
 * Counts free units under the monitor's lock.
 */
#include "kwb/threads/semaphore.hpp"

namespace kwb {

bool KWBSemaphore::Wait(Milliseconds timeout) {
    return monitor_.Await(timeout, [this] {
        if (count_ == 0) return false;
        --count_;
        return true;
    });
}

bool KWBSemaphore::ReleaseCount(uint32_t units) {
    const auto add = [&] {
        // Added in 64 bits, since a 32-bit sum could wrap and pass the check.
        if (uint64_t{count_} + units > maximum_) return false;
        count_ += units;
        return true;
    };
    // Several units may satisfy several waiters, so all wake and try again.
    return units == 1 ? monitor_.WakeOneAfter(add) : monitor_.WakeAllAfter(add);
}

}  // namespace kwb
