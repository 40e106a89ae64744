#include "url/cache/recency_map.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace VORNSDK {
namespace {

// Keys that a sender chose because the standard library's hash gives them the same top and bottom bits, which would
// put them in one shard and one run of its table, where each lookup walks past all of them.
TEST(RecencyMap, SpreadsKeysChosenForTheirStandardHash) {
    constexpr uint64_t kPlacingBits = 0xf800'0000'0000'03ffULL;  // the shard, and the slot in a table of 1024
    const std::hash<std::string_view> standard;
    const uint64_t target = standard("0") & kPlacingBits;
    std::set<uint64_t> shards;
    std::set<uint64_t> slots;
    int found = 0;
    for (uint64_t candidate = 0; found < 64; ++candidate) {
        const std::string key = std::to_string(candidate);
        if ((standard(key) & kPlacingBits) != target) continue;
        ++found;
        const uint64_t hash = RecencyMap::HashOf(key);
        shards.insert(hash >> 59);
        slots.insert(hash & 0x3ff);
    }
    EXPECT_GE(shards.size(), 16U);
    EXPECT_GE(slots.size(), 48U);
}

}  // namespace
}  // namespace VORNSDK
