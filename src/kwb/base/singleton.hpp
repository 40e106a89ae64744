#pragma once

#include <atomic>
#include <cstdint>

#include "kwb/platform/process.hpp"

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

// The same, for a T that threads may leave half-way, such as a lock that one of them holds: a child that fork() made
// has only the thread that forked, so it gets a T of its own at its first use. The inherited one stays as it was, for
// whatever still refers to it.
template <class T>
struct KWBForkSingleton {
    static T& Instance() {
        static std::atomic<Made*> current{nullptr};
        Made* made = current.load(std::memory_order_acquire);
        if (made && made->forkGeneration == ForkGeneration()) return made->instance;
        auto* const fresh = new Made;
        if (current.compare_exchange_strong(made, fresh, std::memory_order_acq_rel)) return fresh->instance;
        delete fresh;
        return made->instance;
    }

private:
    struct Made {
        const uint64_t forkGeneration = ForkGeneration();
        T instance;
    };
};

}  // namespace kwb
