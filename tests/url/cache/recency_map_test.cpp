#include "url/cache/recency_map.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/url/records.hpp"

namespace VORNSDK {
namespace {

// Keys that a sender chose because the standard library's hash gives them the same top and bottom bits, which would
// put them in one shard and one run of its table, where each lookup walks past all of them.
TEST(RecencyMap, SpreadsKeysChosenForTheirStandardHash) {
    constexpr uint64_t kPlacingBits = 0xf800'0000'0000'03ffULL;  // the shard, and the slot in a table of 1024
    const std::hash<std::string_view> standard;
    const uint64_t target = standard("0") & kPlacingBits;
    const RecencyMap map;
    std::set<uint64_t> shards;
    std::set<uint64_t> slots;
    int found = 0;
    for (uint64_t candidate = 0; found < 64; ++candidate) {
        const std::string key = std::to_string(candidate);
        if ((standard(key) & kPlacingBits) != target) continue;
        ++found;
        const uint64_t hash = map.HashOf(key);
        shards.insert(hash >> 59);
        slots.insert(hash & 0x3ff);
    }
    EXPECT_GE(shards.size(), 16U);
    EXPECT_GE(slots.size(), 48U);
}

// Lookups from many threads while one changes the map, as the cache's lookups and its changes run: each finds the
// entry of its own key or none, and the one that changes it always finds an oldest entry while any are held.
TEST(RecencyMap, AnswersLookupsWhileOneThreadChangesIt) {
    RecencyMap map;
    constexpr int kKeys = 3000;
    const auto keyOf = [](int number) { return "k" + std::to_string(number); };
    {
        std::vector<std::jthread> lookups;
        for (int thread = 0; thread < 4; ++thread) {
            lookups.emplace_back([&, thread](std::stop_token stop) {
                for (int number = thread; !stop.stop_requested(); number = (number + 7) % kKeys) {
                    const std::string key = keyOf(number);
                    const ParentRef found = number % 2 ? map.Use(key) : map.Peek(key);
                    if (found) {
                        ASSERT_EQ(found->GetKey(), key);
                    }
                }
            });
        }
        std::set<std::string> held;
        for (int round = 0; round < 20'000; ++round) {
            const std::string key = keyOf(round * 13 % kKeys);
            map.Put(test::Parent({.key = key}));
            held.insert(key);
            if (round % 3 == 0) {
                const ParentRef oldest = map.Oldest();
                ASSERT_TRUE(oldest);
                map.Erase(oldest->GetKey());
                held.erase(oldest->GetKey());
            }
        }
        EXPECT_EQ(map.OldestFirst().size(), held.size());
    }
}

}  // namespace
}  // namespace VORNSDK
