#include "av/engine_lock.hpp"

#include <atomic>

#include "kwb/platform/process.hpp"
#include "kwb/threads/mutex.hpp"

namespace VORNSDK {
namespace {

constexpr char kInstallationLockName[] = "antivir-v2-update.lock";

struct Locks {
    const uint64_t forkGeneration = kwb::ForkGeneration();
    kwb::KWBMutex engine;
    std::shared_mutex definitionReaders;
};

// A child that fork() made has only the thread that forked, so what other threads of the parent held would stay held
// in it for good. The child makes locks of its own when it first needs them, and leaves the inherited ones alone.
// Never destroyed, as threads may scan while exit() destroys the statics.
Locks& TheLocks() {
    static std::atomic<Locks*> current{nullptr};
    Locks* locks = current.load(std::memory_order_acquire);
    if (locks && locks->forkGeneration == kwb::ForkGeneration()) return *locks;
    auto* const made = new Locks;
    if (current.compare_exchange_strong(locks, made, std::memory_order_acq_rel)) return *made;
    delete made;
    return *locks;
}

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
