#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace VORNSDK {

// A 32-bit count that wraps. Threads add to stripes of their own, so that counting on a hot path does not make the
// cores fight over one cache line; reading, which is rare, adds the stripes up.
class StatCounter {
public:
    void operator+=(uint32_t amount) { stripes_[OwnStripe()].value.fetch_add(amount, std::memory_order_relaxed); }
    // Only for what the same thread has added; otherwise a reader could see the total below zero.
    void operator-=(uint32_t amount) { *this += 0 - amount; }
    void operator++() { *this += 1; }

    uint32_t Value() const;

private:
    static constexpr uint32_t kStripes = 16;
    static constexpr size_t kCacheLine = 64;

    struct alignas(kCacheLine) Stripe {
        std::atomic<uint32_t> value{0};
    };

    static uint32_t OwnStripe();

    std::array<Stripe, kStripes> stripes_;
};

// A size that its owner keeps up to date for the statistics.
class StatGauge {
public:
    void Set(size_t value) { value_.store(static_cast<uint32_t>(value), std::memory_order_relaxed); }
    void operator+=(uint32_t amount) { value_.fetch_add(amount, std::memory_order_relaxed); }
    void operator-=(uint32_t amount) { value_.fetch_sub(amount, std::memory_order_relaxed); }

    uint32_t Value() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> value_{0};
};

}  // namespace VORNSDK
