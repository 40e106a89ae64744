#pragma once

#include <array>
#include <deque>

#include "kwb/base/ref_count.hpp"
#include "kwb/platform/clock.hpp"

namespace kwb {

// A piece of work for a CThreadPool.
class CRequest : public CRefCountNumber {
public:
    static constexpr int kUsualPriority = 3;
    static constexpr int kUrgentPriority = 7;

    // Runs on a worker. An exception is traced and ends only this request.
    virtual void Execute() = 0;

    // From 0 to 7; other values count as the nearest of those.
    int priority = kUsualPriority;
    const Clock::TimePoint created = Clock::Now();
};

// Urgent requests leave first. Among the others it is the one whose age times priority is greatest, and at a tie the
// one of lower priority. Not thread-safe: the pool holds the lock.
class CRequestsQueue {
public:
    void Push(CRefCount<CRequest> request);

    // Empty when the queue is.
    CRefCount<CRequest> Pop();

    size_t Size() const;

private:
    using Line = std::deque<CRefCount<CRequest>>;

    Line* NextLine();

    std::array<Line, CRequest::kUrgentPriority + 1> lines_;
};

}  // namespace kwb
