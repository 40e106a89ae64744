#pragma once

#include <string>

namespace kwb {

// A shared library loaded at run time, and unloaded with this object.
class CDynamicLoader {
public:
    CDynamicLoader() = default;
    CDynamicLoader(const CDynamicLoader&) = delete;
    CDynamicLoader& operator=(const CDynamicLoader&) = delete;
    ~CDynamicLoader() { Unload(); }

    // Binds every symbol at once and shows none of them to the host. A failure is traced.
    bool Load(const std::string& fileName);
    void Unload();

    // Lets go of the library without unloading it, for one whose code may still be running.
    void Abandon() { module_ = nullptr; }

    // The same for every loader of one library, under whichever name; null while nothing is loaded.
    const void* Module() const { return module_; }

    // Null when the library has no such function.
    template <class Function>
    Function* Find(const char* name) const {
        return reinterpret_cast<Function*>(FindSymbol(name));
    }

private:
    void* FindSymbol(const char* name) const;

    void* module_ = nullptr;
};

}  // namespace kwb
