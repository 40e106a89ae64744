#include "kwb/http/activity_watch.hpp"

#include <atomic>

namespace kwb::http {
namespace {

// Odd while there is activity that no watch has cleared. It only grows, so it never returns to a value
// that a watch remembers. Every classification reads it, hence a cache line of its own.
alignas(64) std::atomic<uint64_t> generation{2};

constexpr uint64_t kNeverCleared = 0;

uint64_t CloseGeneration() {
    uint64_t current = generation.load();
    while (current % 2 != 0) {
        if (generation.compare_exchange_weak(current, current + 1)) return current + 1;
    }
    return current;
}

}  // namespace

ActivityWatch::ActivityWatch(bool active) : clearedAt_(active ? kNeverCleared : CloseGeneration()) {}

void ActivityWatch::Mark() noexcept {
    if (generation.load() % 2 == 0) generation.fetch_or(1);
}

bool ActivityWatch::IsActive() const { return generation.load() != clearedAt_; }

void ActivityWatch::Clear() { clearedAt_ = CloseGeneration(); }

}  // namespace kwb::http
