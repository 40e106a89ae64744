#pragma once

#include <mutex>
#include <utility>

#include "kwb/base/ref_count.hpp"

namespace kwb {

// Publishes an object to other threads: it is built aside and swapped in, and a reader keeps the one it got for as long
// as it likes. `Holder` may also be a std::shared_ptr.
template <class T, class Holder = CRefCount<T>>
class CAtomicRef {
public:
    CAtomicRef() = default;
    explicit CAtomicRef(Holder object) : object_(std::move(object)) {}

    Holder Get() const {
        const std::lock_guard lock(mutex_);
        return object_;
    }

    // Returns the object that was replaced, which is thus destroyed outside the lock.
    Holder Set(Holder object) {
        const std::lock_guard lock(mutex_);
        return std::exchange(object_, std::move(object));
    }

private:
    mutable std::mutex mutex_;
    Holder object_;
};

}  // namespace kwb
