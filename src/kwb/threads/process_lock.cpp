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

CProcessLock::CProcessLock(std::string lockFile) : lockFile_(std::move(lockFile)), outer_(innermostLock) {
    if (!IsHeldByOuterScope()) Acquire();
    innermostLock = this;
}

CProcessLock::~CProcessLock() { innermostLock = outer_; }

bool CProcessLock::IsHeldByOuterScope() const {
    for (const CProcessLock* lock = outer_; lock; lock = lock->outer_) {
        if (lock->lockFile_ == lockFile_) return true;
    }
    return false;
}

void CProcessLock::Acquire() {
    lock_.emplace(lockFile_);
    while (const int error = lock_->TryLock()) {
        if (error != EWOULDBLOCK) throw KWBApiExcep(error);
        Sleep(kRetryInterval);
    }
}

}  // namespace kwb
