/*
 * Adds the stripes up and deals them out to threads in turn; the 17th thread to count shares
 * stripe 0 with the first.
 */
#include "core/stat_counter.hpp"

namespace VORNSDK {

uint32_t StatCounter::Value() const {
    uint32_t total = 0;
    for (const Stripe& stripe : stripes_) total += stripe.value.load(std::memory_order_relaxed);
    return total;
}

uint32_t StatCounter::OwnStripe() {
    static std::atomic<uint32_t> threadsSeen{0};
    // kStripes is no valid index, so it marks a thread that has no stripe yet.
    thread_local uint32_t stripe = kStripes;
    if (stripe == kStripes) stripe = threadsSeen.fetch_add(1, std::memory_order_relaxed) % kStripes;
    return stripe;
}

}  // namespace VORNSDK
