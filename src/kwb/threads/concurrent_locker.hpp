#pragma once

#include "kwb/threads/sync_object.hpp"

namespace kwb {

// Holds one unit of a limiter for a scope. Of a thread's nested lockers only the innermost holds its unit, so a
// classification that waits for the network does not use up a processor's share meanwhile.
class [[nodiscard]] CConcurrentLocker {
public:
    // A null limiter means no limit, and leaves the outer locker as it is.
    explicit CConcurrentLocker(KWBSyncObject* limiter);
    CConcurrentLocker(const CConcurrentLocker&) = delete;
    ~CConcurrentLocker();

private:
    void RetakeOuter() noexcept;

    KWBSyncObject* const limiter_;
    KWBSyncObject* const outer_;
};

}  // namespace kwb
