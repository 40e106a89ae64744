#pragma once

#include <array>
#include <atomic>
#include <cstddef>

#include "kwb/base/atomic_ref.hpp"

namespace kwb {

// A CAtomicRef for an object that many threads fetch all the time and that is seldom replaced. Each reader goes to a
// copy of its own, so readers do not queue for one lock. Writers must take turns, and while one is at work some readers
// already get the new object and others still the old.
template <class T>
class CShardedRef {
public:
    CRefCount<T> Get() const { return shards_[OwnShard()].object.Get(); }

    void Set(const CRefCount<T>& object) {
        for (Shard& shard : shards_) shard.object.Set(object);
    }

private:
    static constexpr size_t kShardCount = 32;
    static constexpr size_t kCacheLineSize = 64;

    struct alignas(kCacheLineSize) Shard {
        CAtomicRef<T> object;
    };

    static size_t OwnShard() {
        static std::atomic<size_t> readers{0};
        thread_local const size_t shard = readers++ % kShardCount;
        return shard;
    }

    std::array<Shard, kShardCount> shards_;
};

}  // namespace kwb
