#include "message/cache/cache_file.hpp"

#include <gtest/gtest.h>

#include "message/cache/class_cache.hpp"
#include "tests/support/resident_memory.hpp"
#include "tests/support/temp_folder.hpp"

namespace VORNSDK {
namespace {

// A file of the anti-spam cache with one fresh record for each of the values "v0", "v1", ...
std::string CacheFileOf(size_t records) {
    const auto int32 = [](uint32_t value) {
        return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    };
    std::string file = int32(25) + int32(static_cast<uint32_t>(records));
    for (size_t record = 0; record < records; ++record) {
        const std::string value = "v" + std::to_string(record);
        file += "B-" + value + "\nref\n" + int32(3) + int32(0) + int32(0) + int32(0) + int32(0x7FFFFFFF) + int32(0) +
                int32(1) + value + "\n";
    }
    return file;
}

TEST(SpamCacheFile, KeepsTheLastRecordsThatFitAndHoldsNoOthersOnTheWay) {
    constexpr uint32_t kCapacity = 10'000;
    constexpr size_t kRecords = 400'000;
    const test::TempFolder folder;
    const std::string path = folder.Write("spam.cache", CacheFileOf(kRecords));
    StatGauge size;
    StatCounter evictions;
    CClassCache cache(kCapacity, {&size, &evictions});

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
