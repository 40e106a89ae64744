#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace VORNSDK {

// The pause between two rounds of a background job. At least one unit, so that no thread spins on the network, and
// at most ten years, so that it can be added to any clock's time without overflow.
template <typename Unit>
constexpr Unit RepeatInterval(uint32_t count) {
    constexpr Unit kLongest = std::chrono::hours(24 * 3650);
    return std::clamp(Unit(count), Unit(1), kLongest);
}

}  // namespace VORNSDK
