/*
 * Keeps a sliding window of 16-bit slots, in which Advance has to run before Add for an amount to
 * land in the current slot.
 */
#include "message/outbound/counter.hpp"

#include <algorithm>
#include <numeric>

namespace VORNSDK {

CCounter::CCounter(uint32_t slots, int64_t now)
    : slotCount_(std::max(slots, 1U)), slotStart_(now), slots_(std::make_unique<uint16_t[]>(slotCount_)) {}

void CCounter::Advance(uint32_t slotSeconds, int64_t now) {
    slotStart_ = std::min(slotStart_, now);
    if (slotSeconds == 0) return;

    // Only whole slots count and the rest carries over: with 60-second slots begun at 1000, time
    // 1150 frees two and moves the start to 1120.
    const int64_t elapsedSlots = (now - slotStart_) / slotSeconds;
    slotStart_ += elapsedSlots * slotSeconds;
    const int64_t freed = std::min<int64_t>(elapsedSlots, slotCount_);
    std::shift_right(slots_.get(), slots_.get() + slotCount_, freed);
    std::fill_n(slots_.get(), freed, 0);
}

void CCounter::Add(uint32_t amount) {
    slots_[0] += static_cast<uint16_t>(std::min<uint32_t>(amount, UINT16_MAX - slots_[0]));
    // Takes the full amount even when the slot is full.
    runningTotal_ += amount;
}

uint32_t CCounter::GetTotal() const { return std::accumulate(slots_.get(), slots_.get() + slotCount_, 0U); }

}  // namespace VORNSDK
