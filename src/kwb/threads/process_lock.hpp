#pragma once

#include <optional>
#include <string>

#include "kwb/platform/clock.hpp"
#include "kwb/platform/file_lock.hpp"

namespace kwb {

// For a scope, keeps out every other thread and process that names the same lock file. The thread that holds the lock
// may take it again, and a holder that dies frees it.
class [[nodiscard]] CProcessLock {
public:
    // Waits without limit, as a cancellation point. Throws KWBApiExcep when the file cannot be opened or locked.
    explicit CProcessLock(std::string lockFile);
    // The same, but it gives up once `patience` has passed by kwb::Clock; IsHeld then says false.
    CProcessLock(std::string lockFile, Milliseconds patience);
    CProcessLock(const CProcessLock&) = delete;
    ~CProcessLock();

    bool IsHeld() const { return held_; }

private:
    bool IsHeldByOuterScope() const;
    bool Acquire(Milliseconds patience);

    const std::string lockFile_;
    const CProcessLock* const outer_;
    std::optional<CFileLock> lock_;
    bool held_ = false;
};

}  // namespace kwb
