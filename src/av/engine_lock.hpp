#pragma once

#include <shared_mutex>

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

// Held from unpacking an update to its commit or roll-back, since two engines may share a definition folder and with
// it the names of the backups. Taken before the engine lock.
kwb::CSyncObjectGuard LockInstallation();

}  // namespace VORNSDK
