/*
 * Keeps one dlopen handle, which is null whenever nothing is loaded.
 */
#include "kwb/base/dynamic_loader.hpp"

#include <dlfcn.h>

#include <utility>

#include "kwb/base/trace.hpp"

namespace kwb {

bool CDynamicLoader::Load(const std::string& fileName) {
    // The previous library goes first, so a failed load leaves nothing loaded.
    Unload();
    // An empty name would open the host program itself.
    if (!fileName.empty()) module_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) KwbTrace("Failed to load library KWB");
    return module_ != nullptr;
}

void CDynamicLoader::Unload() {
    // The handle is cleared as it is closed, so a second call does nothing.
    if (module_) dlclose(std::exchange(module_, nullptr));
}

void* CDynamicLoader::FindSymbol(const char* name) const { return module_ ? dlsym(module_, name) : nullptr; }

}  // namespace kwb
