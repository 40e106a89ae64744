/*
 * Loads 400,000 records into a cache for 10,000 and checks that the newest stay, from `v390000` to
 * `v399999`, and that the other 390,000 count as evictions. The growth in peak memory is bounded
 * too, so a loader can't hold far more than the cache keeps.
 */
#include "message/cache/cache_file.hpp"

#include <gtest/gtest.h>

#include "message/cache/class_cache.hpp"
#include "tests/support/resident_memory.hpp"
#include "tests/support/spam_cache_file.hpp"
#include "tests/support/temp_folder.hpp"

namespace VORNSDK {
namespace {

TEST(SpamCacheFile, KeepsTheLastRecordsThatFitAndHoldsNoOthersOnTheWay) {
    constexpr uint32_t kCapacity = 10'000;
    constexpr size_t kRecords = 400'000;
    const test::TempFolder folder;
    const std::string path = folder.Write("spam.cache", test::SpamCacheFileOf(kRecords));
    StatGauge size;
    StatCounter evictions;
    CClassCache cache(kCapacity, {&size, &evictions});

    // Comes after the file is written and the cache is built, so that their memory isn't charged
    // to the loading.
    test::ResetResidentPeak();
    const double before = test::ResidentMegabytes();
    LoadCacheFile(cache, path);
    if (test::kMemoryIsMeasured) {
        EXPECT_LT(test::PeakResidentMegabytes() - before, 16);
    }

    const std::vector<CClassCache::Entry> kept = cache.Snapshot();
    ASSERT_EQ(kept.size(), kCapacity);
    EXPECT_EQ(kept.front()->value, "v" + std::to_string(kRecords - kCapacity));
    EXPECT_EQ(kept.back()->value, "v" + std::to_string(kRecords - 1));
    EXPECT_EQ(size.Value(), kCapacity);
    EXPECT_EQ(evictions.Value(), kRecords - kCapacity);
}

}  // namespace
}  // namespace VORNSDK
