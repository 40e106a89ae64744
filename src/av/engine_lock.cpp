#include "av/engine_lock.hpp"

#include "kwb/base/singleton.hpp"
#include "kwb/threads/mutex.hpp"

namespace VORNSDK {
namespace {

constexpr char kInstallationLockName[] = "antivir-v2-update.lock";

struct Locks : kwb::KWBSingleton<Locks> {
    kwb::KWBMutex engine;
    std::shared_mutex definitionReaders;
};

}  // namespace

kwb::CSyncObjectGuard LockEngine() { return kwb::CSyncObjectGuard(Locks::Instance().engine); }

// Readers come in through the engine lock, so a steady flow of scans cannot keep an update waiting.
std::shared_lock<std::shared_mutex> LockDefinitionsForReading() {
    const auto entrance = LockEngine();
    return std::shared_lock(Locks::Instance().definitionReaders);
}

DefinitionsChangeLock::DefinitionsChangeLock() {
    const std::lock_guard lastReaderHasLeft(Locks::Instance().definitionReaders);
}

kwb::CProcessLock LockInstallation(const std::string& definitionFolder) {
    return kwb::CProcessLock(definitionFolder + kInstallationLockName);
}

}  // namespace VORNSDK
