#include "av/engine_lock.hpp"

#include "kwb/base/singleton.hpp"
#include "kwb/threads/mutex.hpp"

namespace VORNSDK {
namespace {

constexpr char kInstallationLockName[] = "antivir-v2-update.lock";

struct Locks {
    kwb::KWBMutex engine;
    std::shared_mutex definitionReaders;
};

// What other threads of a parent held at a fork stays held in the child, so a child makes locks of its own.
Locks& TheLocks() { return kwb::KWBForkSingleton<Locks>::Instance(); }

}  // namespace

kwb::CSyncObjectGuard LockEngine() { return kwb::CSyncObjectGuard(TheLocks().engine); }

// Readers come in through the engine lock, so a steady flow of scans cannot keep an update waiting.
std::shared_lock<std::shared_mutex> LockDefinitionsForReading() {
    const auto entrance = LockEngine();
    return std::shared_lock(TheLocks().definitionReaders);
}

DefinitionsChangeLock::DefinitionsChangeLock() {
    const std::lock_guard lastReaderHasLeft(TheLocks().definitionReaders);
}

kwb::CProcessLock LockInstallation(const std::string& definitionFolder, kwb::Milliseconds patience) {
    return kwb::CProcessLock(definitionFolder + kInstallationLockName, patience);
}

}  // namespace VORNSDK
