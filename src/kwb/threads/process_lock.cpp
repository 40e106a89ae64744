/*
 * Takes a file lock by repeated tries, and lets nested scopes of a thread share it through a
 * thread-local chain of held locks. An inner scope that finds its file name in the chain leaves
 * lock_ empty and relies on the outer scope.
 */
#include "kwb/threads/process_lock.hpp"

#include <cerrno>

#include "kwb/base/exceptions.hpp"
#include "kwb/threads/cancellation.hpp"

namespace kwb {
namespace {

// A blocking flock could not be cancelled.
constexpr Milliseconds kRetryInterval{10};

thread_local const CProcessLock* innermostLock = nullptr;

}  // namespace

CProcessLock::CProcessLock(std::string lockFile) : CProcessLock(std::move(lockFile), kForever) {}

CProcessLock::CProcessLock(std::string lockFile, Milliseconds patience)
    : lockFile_(std::move(lockFile)), outer_(innermostLock) {
    held_ = IsHeldByOuterScope() || Acquire(patience);
    if (held_) innermostLock = this;
}

// A lock that was not got was never the innermost.
CProcessLock::~CProcessLock() {
    // Right only when scopes end in reverse order, on the thread that began them.
    if (held_) innermostLock = outer_;
}

bool CProcessLock::IsHeldByOuterScope() const {
    for (const CProcessLock* lock = outer_; lock; lock = lock->outer_) {
        if (lock->lockFile_ == lockFile_) return true;
    }
    return false;
}

bool CProcessLock::Acquire(Milliseconds patience) {
    const Clock::TimePoint start = Clock::Now();
    lock_.emplace(lockFile_);
    while (const int error = lock_->TryLock()) {
        if (error != EWOULDBLOCK) throw KWBApiExcep(error);
        // Checked after a failed try, so a patience of 0 still tries once.
        if (patience != kForever && Clock::Since(start) >= patience) {
            lock_.reset();
            return false;
        }
        // Cancellation thrown here leaves the constructor before the chain has changed.
        Sleep(kRetryInterval);
    }
    return true;
}

}  // namespace kwb
