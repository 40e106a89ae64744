#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "vornsdk/ptr.hpp"

namespace kwb {

// The root of the library's interfaces.
class Virtual {
public:
    virtual ~Virtual() = default;
};

// The base of objects that several owners share. The count starts at 0, and the last release deletes the object.
class CRefCountNumber {
public:
    CRefCountNumber() = default;
    // A copy is a new object that nobody holds yet.
    CRefCountNumber(const CRefCountNumber&) {}
    CRefCountNumber& operator=(const CRefCountNumber&) { return *this; }
    virtual ~CRefCountNumber() = default;

    void AddRef() const noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    void Release() const noexcept {
        if (DropReference()) Destroy();
    }

protected:
    // True when that was the last one.
    bool DropReference() const noexcept { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    void Destroy() const noexcept;

private:
    mutable std::atomic<int32_t> count_{0};
};

using CRefCountBaseObject = CRefCountNumber;

template <class T>
using CRefCount = VORNSDK::CPtr<T>;

template <class T>
using CSmartPtr = CRefCount<T>;

template <class T, class... Arguments>
CRefCount<T> MakeRef(Arguments&&... arguments) {
    return new T(std::forward<Arguments>(arguments)...);
}

}  // namespace kwb
