#pragma once

#include <cstdint>

#include "vornsdk/export.h"
#include "vornsdk/ptr.hpp"

extern "C" {

// Both return the new value.
VORNSDK_API int32_t VORNAtomicIncrement(int32_t* counter);
VORNSDK_API int32_t VORNAtomicDecrement(int32_t* counter);
}

namespace VORNSDK {

// The root of everything that a host can hold. Any thread may add or drop a reference; both return the new count, and
// the last release destroys the object.
class IObject {
public:
    virtual int32_t AddRef() const noexcept = 0;
    virtual int32_t Release() const noexcept = 0;
    virtual ~IObject() = default;
};

}  // namespace VORNSDK
