#pragma once

#include <string>

#include "av/library_interface.h"
#include "kwb/base/dynamic_loader.hpp"

namespace VORNSDK {

// One engine's hold on the scanning library. Engines that load the same library share its global state: the first
// initialises it, and the last one to go releases it.
class ScanLibrary {
public:
    struct EntryPoints {
        decltype(vseGlobalInit)* globalInit = nullptr;
        decltype(vseGlobalRelease)* globalRelease = nullptr;
        decltype(vseInit)* init = nullptr;
        decltype(vseRelease)* release = nullptr;
        decltype(vseGet)* get = nullptr;
        decltype(vseSet)* set = nullptr;
        decltype(vseExec)* exec = nullptr;
    };

    // Every context must have been released.
    ~ScanLibrary();

    // False when the library or one of its entry points is missing.
    bool LoadEngineLibrary(const std::string& path);

    // Once, after loading. Returns the library's result.
    int32_t GlobalInit();

    const EntryPoints& Calls() const { return calls_; }

private:
    template <class Function>
    bool LoadSymbol(Function*& slot, const char* name);
    bool ReleaseEngine();

    kwb::CDynamicLoader loader_;
    EntryPoints calls_;
    bool isUser_ = false;
};

}  // namespace VORNSDK
