#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace VORNSDK {

struct CounterWindow {
    uint32_t slots = 0;        // 0 counts as 1
    uint32_t slotSeconds = 0;  // with 0 nothing ever ages
};

// Counts events over the last few time slots. Times are seconds since 1970. Not thread-safe: the owning cache holds
// the lock.
class CCounter {
public:
    CCounter(uint32_t slots, int64_t now);

    // Drops the slots that have left the window. A clock that went back drops nothing, and the current slot starts
    // anew.
    void Advance(uint32_t slotSeconds, int64_t now);

    // A slot stops at 65535.
    void Add(uint32_t amount);
    uint32_t GetTotal() const;

    // Everything that was added since the last call, however long ago.
    uint32_t TakeRunningTotal() { return std::exchange(runningTotal_, 0); }

private:
    uint32_t slotCount_;
    uint32_t runningTotal_ = 0;
    int64_t slotStart_;
    std::unique_ptr<uint16_t[]> slots_;  // the current one first
};

}  // namespace VORNSDK
