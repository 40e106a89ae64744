#pragma once

namespace kwb {

// The process's one T, made on first use. It is never destroyed, because threads of an engine that the host did not
// close still run while exit() destroys the statics.
template <class T>
struct KWBSingleton {
    static T& Instance() {
        static T* const instance = new T();
        return *instance;
    }
};

}  // namespace kwb
