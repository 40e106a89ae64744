#pragma once

#include <cstdint>
#include <utility>

#include "kwb/platform/clock.hpp"

// Things that happen when a scope ends, whether by return or by exception. A `Counter` is anything with += and -=.
namespace kwb {

// Runs `action`, which must not throw.
template <class Action>
class [[nodiscard]] CScopeExit {
public:
    explicit CScopeExit(Action action) : action_(std::move(action)) {}
    CScopeExit(const CScopeExit&) = delete;
    ~CScopeExit() {
        if (!dismissed_) action_();
    }

    void Dismiss() { dismissed_ = true; }

private:
    Action action_;
    bool dismissed_ = false;
};

// Counts the scope once it has ended.
template <class Counter>
class [[nodiscard]] CCountScope {
public:
    explicit CCountScope(Counter& counter) : counter_(counter) {}
    CCountScope(const CCountScope&) = delete;
    ~CCountScope() { counter_ += 1; }

private:
    Counter& counter_;
};

// Counts the scope while it lasts.
template <class Counter>
class [[nodiscard]] CGaugeScope {
public:
    explicit CGaugeScope(Counter& gauge) : gauge_(gauge) { gauge_ += 1; }
    CGaugeScope(const CGaugeScope&) = delete;
    ~CGaugeScope() { gauge_ -= 1; }

private:
    Counter& gauge_;
};

// Adds the milliseconds that the scope took.
template <class Counter>
class [[nodiscard]] CTickCountScope {
public:
    explicit CTickCountScope(Counter& total) : total_(total) {}
    CTickCountScope(const CTickCountScope&) = delete;
    // Counts the ticks that fell into the scope, so that many scopes shorter than one tick still add up.
    ~CTickCountScope() { total_ += static_cast<uint32_t>((Ticks() - start_).count()); }

private:
    static Milliseconds Ticks() { return std::chrono::floor<Milliseconds>(Clock::Now().time_since_epoch()); }

    Counter& total_;
    const Milliseconds start_ = Ticks();
};

}  // namespace kwb
