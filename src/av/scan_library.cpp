/*
 * Loads the scanning library and shares its global state between the engines of the process. A
 * count for each loaded module tells how many objects have joined: GlobalInit initialises the
 * library when the count is zero, and the destructor releases it when the count returns to zero.
 * Both change the count under the engine lock.
 */
#include "av/scan_library.hpp"

#include <map>

#include "av/engine_lock.hpp"
#include "kwb/base/singleton.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/threads/cancellation.hpp"

namespace VORNSDK {
namespace {

// Twenty tries with pauses of 100 ms make about two seconds, during which the destructor holds the
// engine lock.
constexpr int kReleaseAttempts = 20;
constexpr kwb::Milliseconds kReleasePause{100};

// Guarded by the engine lock.
struct Users : kwb::KWBSingleton<Users> {
    std::map<const void*, int> byModule;
};

// A module seen for the first time gets a count of zero, which makes its first user the one to
// initialise it.
int& UsersOf(const kwb::CDynamicLoader& loader) { return Users::Instance().byModule[loader.Module()]; }

}  // namespace

ScanLibrary::~ScanLibrary() {
    // An object that never joined, because loading or GlobalInit failed, must not lower the count
    // of the others.
    if (!isUser_) return;
    const kwb::CAutoDisableCancel noCancel;
    const auto lock = LockEngine();
    // Unloading a library that is still at work would pull the code from under its threads.
    if (--UsersOf(loader_) == 0 && !ReleaseEngine()) loader_.Abandon();
}

bool ScanLibrary::LoadEngineLibrary(const std::string& path) {
    // The library must load before its symbols can be looked up, and the chain stops at the first
    // one that is missing.
    return loader_.Load(path) && LoadSymbol(calls_.globalInit, "vseGlobalInit") &&
           LoadSymbol(calls_.globalRelease, "vseGlobalRelease") && LoadSymbol(calls_.init, "vseInit") &&
           LoadSymbol(calls_.release, "vseRelease") && LoadSymbol(calls_.get, "vseGet") &&
           LoadSymbol(calls_.set, "vseSet") && LoadSymbol(calls_.exec, "vseExec");
}

int32_t ScanLibrary::GlobalInit() {
    const auto lock = LockEngine();
    int& users = UsersOf(loader_);
    const int32_t result = users == 0 ? calls_.globalInit(nullptr) : VSE_OK;
    // A failed init leaves the count as it was, so the next engine at zero tries again.
    isUser_ = result == VSE_OK;
    if (isUser_) ++users;
    return result;
}

template <class Function>
bool ScanLibrary::LoadSymbol(Function*& slot, const char* name) {
    slot = loader_.Find<Function>(name);
    if (!slot) kwb::KwbTrace("Failed to load symbol - %s", name);
    return slot != nullptr;
}

bool ScanLibrary::ReleaseEngine() {
    int32_t result = VSE_OK;
    for (int attempt = 0; attempt < kReleaseAttempts; ++attempt) {
        result = calls_.globalRelease();
        // "Not initialised" ends the wait too, since there is nothing left to release.
        if (result >= VSE_OK || result == VSE_NOT_INITIALISED) return true;
        kwb::KwbTrace("[CAVEngine::ReleaseEngine] Waiting for AV termination. Result = %d", result);
        kwb::Sleep(kReleasePause);
    }
    kwb::KwbTraceDiag(kwb::kDiagError,
                      "[CAVEngine::ReleaseEngine()] AV Engine failed to terminate, AV functionality will not be "
                      "available. Error: %d",
                      result);
    return false;
}

}  // namespace VORNSDK
