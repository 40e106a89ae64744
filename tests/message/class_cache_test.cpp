/*
 * Checks the order in which a cache gives up its entries, first step by step and then with three
 * threads adding and removing at once. A key is a kind and a value, and a snapshot runs from the
 * least to the most recently used entry.
 */
#include "message/cache/class_cache.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace VORNSDK {
namespace {

CClassCache::Entry EntryFor(std::string value, uint8_t kind = 1) {
    auto entry = kwb::MakeRef<CClassInternal>();
    entry->kind = kind;
    entry->value = std::move(value);
    // The latest possible expiry, so an entry can't go stale during a test.
    entry->expiry = INT64_MAX;
    return entry;
}

std::string Order(const CClassCache& cache) {
    std::string values;
    for (const auto& entry : cache.Snapshot()) values += entry->value;
    return values;
}

TEST(ClassCache, EvictsTheLeastRecentlyUsed) {
    StatGauge size;
    StatCounter evictions;
    CClassCache cache(3, {&size, &evictions});
    // Adding `b` again moves it to the end, giving `acb`; finding `a` then gives `cba`, and the
    // miss on kind 2 moves nothing.
    for (const char* value : {"a", "b", "c", "b"}) cache.Add(EntryFor(value));
    EXPECT_TRUE(cache.Find({1, "a"}, StaleEntries::Drop));
    EXPECT_FALSE(cache.Find({2, "c"}, StaleEntries::Drop));
    EXPECT_EQ(Order(cache), "cba");

    // Pushes out `c`, the one eviction counted; the removal of `a` isn't counted as one.
    cache.Add(EntryFor("d"));
    cache.RemoveKey({1, "a"});
    EXPECT_EQ(Order(cache), "bd");
    EXPECT_EQ(size.Value(), 2u);
    EXPECT_EQ(evictions.Value(), 1u);

    CClassCache none(0);
    none.Add(EntryFor("a"));
    EXPECT_FALSE(none.Find({1, "a"}, StaleEntries::Serve));
}

// Each thread's last entry is still there, as the others can add too few to push it out.
TEST(ClassCache, NeverMissesAnEntryWhileOthersComeAndGo) {
    CClassCache cache(8);
    const auto work = [&](uint8_t kind) {
        for (int i = 0; i < 5000; ++i) {
            const std::string value = std::to_string(i);
            cache.Add(EntryFor(value, kind));
            ASSERT_TRUE(cache.Find({kind, value}, StaleEntries::Drop));
            cache.RemoveKey({kind, value});
            ASSERT_FALSE(cache.Find({kind, value}, StaleEntries::Drop));
        }
    };
    // The kinds keep the threads' equal values apart. Declared last, the threads are joined before
    // `cache` and `work` go.
    const std::jthread threads[] = {std::jthread(work, 1), std::jthread(work, 2), std::jthread(work, 3)};
}

}  // namespace
}  // namespace VORNSDK
