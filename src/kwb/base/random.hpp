#pragma once

#include <cstdint>

namespace kwb {

// From a generator of the calling thread's own, which leaves the host's rand() alone. Not for secrets.
uint32_t RandomNumber();

// From 0 to `count` - 1; `count` must not be 0.
inline uint32_t RandomBelow(uint32_t count) { return static_cast<uint64_t>(RandomNumber()) * count >> 32; }

}  // namespace kwb
