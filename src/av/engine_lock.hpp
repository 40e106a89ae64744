#pragma once

#include <shared_mutex>
#include <string>

#include "kwb/threads/process_lock.hpp"
#include "kwb/threads/sync_object.hpp"

// The scanning library's state belongs to the process, and so do these locks. Scans themselves run outside them.
namespace VORNSDK {

// Held for starting and releasing the library, for releasing a context, and for every use of a main context.
// Recursive, and waiting for it is a cancellation point.
kwb::CSyncObjectGuard LockEngine();

// Held while the library reads the definition files into a new context. Any number of threads may hold it.
std::shared_lock<std::shared_mutex> LockDefinitionsForReading();

// The engine lock, held at a time when no other thread reads the definition files. None starts to before it is
// released.
class [[nodiscard]] DefinitionsChangeLock {
public:
    DefinitionsChangeLock();

private:
    const kwb::CSyncObjectGuard engine_ = LockEngine();
};

// Held from checking what the definition folder holds to the commit or roll-back of an update, since engines of this
// process and of others may share the folder, and with it the live files and the names of the backups. It is a file
// in the folder, locked with flock, so a process that dies frees it. Taken before the engine lock, as a cancellation
// point that waits at most `patience`, after which the lock is not held; throws kwb::KWBApiExcep when the folder
// allows no lock file.
kwb::CProcessLock LockInstallation(const std::string& definitionFolder, kwb::Milliseconds patience);

// How long one update cycle waits for the installation lock in all. A holder that dies frees it at once; one that keeps
// it longer is stopped or hung, and the cycle gives up until its next turn rather than hold up the host's call.
inline constexpr kwb::Milliseconds kInstallationLockPatience{30'000};

// What a look at the folder that needs no lock waits: nothing. An installer that holds the lock is alive, since a dead
// one would have freed it, so whatever the folder holds is its own work, which it finishes or undoes itself.
inline constexpr kwb::Milliseconds kNoWait{0};

}  // namespace VORNSDK
