/*
 * Supplies intrusive reference counting: MakeObject builds the counted subclass on the heap and
 * returns it in a CPtr.
 */
#pragma once

#include <atomic>
#include <utility>

#include "vornsdk/handles.hpp"

namespace VORNSDK {

// Completes a class derived from IObject with the count.
template <class T>
class CObject final : public T {
public:
    template <class... Arguments>
    explicit CObject(Arguments&&... arguments) : T(std::forward<Arguments>(arguments)...) {}

    int32_t AddRef() const noexcept override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }

    int32_t Release() const noexcept override {
        // The release that reaches 0 must see what other threads did to the object before it
        // deletes it, hence acq_rel.
        const int32_t count = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0) delete this;
        return count;
    }

private:
    // Starts at 0, so a new object has no owner until the first AddRef.
    mutable std::atomic<int32_t> count_{0};
};

template <class T, class... Arguments>
CPtr<T> MakeObject(Arguments&&... arguments) {
    return new CObject<T>(std::forward<Arguments>(arguments)...);
}

}  // namespace VORNSDK
