#include "url/cache/websec_cache.hpp"

#include <gmock/gmock.h>

#include "tests/url/records.hpp"
#include "url/cache/cache_exception.hpp"
#include "wire/protocol_stream.hpp"
#include "wire/reqio_exception.hpp"

namespace VORNSDK {
namespace {

using test::Parent;
using testing::ElementsAre;

// The first letter of each key, oldest first.
std::string Keys(CWebSecCache& cache) {
    std::string keys;
    cache.Save([&](const auto& parents) {
        for (const ParentRef& parent : parents) keys += parent->GetKey().front();
    });
    return keys;
}

ParentRef Accounting(char letter, size_t bytes) { return Parent({.key = std::string((bytes - 73) / 2, letter)}); }

// A parent keyed "k" is charged 75 bytes, each child "a.k" 39 and 4 for its operation, the list of children 32.
TEST(WebSecCache, RefusesAFamilyReadPastItsBudgetAsOneThatWasBuilt) {
    const standin::UrlFamily family = {.key = "k", .children = {{"a"}, {"b"}, {"c"}}};
    constexpr uint32_t kCharged = 75 + 3 * (39 + 4) + 32;
    for (const uint32_t budget : {kCharged, kCharged - 1}) {
        CStatsCollector stats;
        CWebSecCache cache({.maxMemory = budget}, stats);
        cache.Insert(Parent({.key = "k"}));

        CProtocolStream stream(family.Encode());
        const CenterRecord record = ReadCenterRecord(stream, cache.FamilyBudget());
        EXPECT_EQ(record.content.parent->GetMemorySize(), kCharged);
        if (budget == kCharged) {
            EXPECT_EQ(cache.Insert(record)->GetChildCount(), 3);
            continue;
        }
        EXPECT_EQ(record.content.parent->Children(), nullptr) << "its children are not kept";
        EXPECT_THROW(cache.Insert(record), CWebSecCacheException);
        EXPECT_EQ(cache.Find("k"), nullptr) << "the entry that it was to replace is gone";

        std::string cut = family.Encode();
        cut.pop_back();
        CProtocolStream shortStream(cut);
        EXPECT_THROW(ReadCenterRecord(shortStream, budget), reqio_exception) << "it is read to its end";
    }
}

// A family too large for its budget is only weighed from where it passes it, and charged what it would be if built.
TEST(WebSecCache, WeighsAFamilyPastItsBudgetAsOneThatIsBuilt) {
    const std::vector<standin::UrlChild> children = {{.subDomain = "a", .port = 8080, .path = "/x"},
                                                     {.port = 65535, .categories = {1, 2}},
                                                     {.subDomain = "bb", .path = "/y"},
                                                     {.port = 1}};
    for (const std::string key : {"k", "k/p", "k:81"}) {
        const standin::UrlFamily family = {.key = key, .children = children};
        const uint64_t built = test::Parent(family)->GetMemorySize();
        for (const uint64_t budget : {uint64_t{1}, built - 1}) {
            CProtocolStream stream(family.Encode());
            const CenterRecord record = ReadCenterRecord(stream, budget);
            EXPECT_TRUE(record.isTooLarge) << key;
            EXPECT_EQ(record.content.parent->GetMemorySize(), built) << key << " within " << budget;
        }
    }
}

// A family keyed "k" of long children, charged `charge` in all: 107 for the parent and its list, and 41 + 2 for each
// letter of a child's sub-domain. The charge must be even.
standin::UrlFamily FamilyCharged(uint64_t charge) {
    constexpr size_t kLetters = 60000;
    constexpr uint64_t kLongChild = 41 + 2 * kLetters;
    standin::UrlFamily family{.key = "k"};
    uint64_t rest = charge - 107;
    for (; rest > kLongChild + 41; rest -= kLongChild) family.children.push_back({std::string(kLetters, 'a')});
    family.children.push_back({std::string((rest - 41) / 2, 'b')});
    return family;
}

// Without a budget of the cache, and for an update in any cache, a family may be charged 4 MiB; and no family may carry
// more than 4,096 rules.
TEST(WebSecCache, RefusesFamiliesPastTheirFixedBoundsInAnyCache) {
    constexpr uint64_t kMostCharged = 4 << 20;
    constexpr size_t kMostRules = 4096;
    standin::UrlFamily manyRules{.key = "k"};
    manyRules.rules.resize(kMostRules, {.pattern = "a"});
    standin::UrlFamily tooManyRules = manyRules;
    tooManyRules.rules.push_back({.pattern = "b"});
    const auto update = [](standin::UrlFamily family) {
        family.isUpdate = true;
        return family;
    };
    ASSERT_EQ(test::Receive(FamilyCharged(kMostCharged)).content.parent->GetMemorySize(), kMostCharged);
    const struct {
        const char* shape;
        WebSecCacheConfig config;
        standin::UrlFamily family;
        bool kept;
    } cases[] = {
        {"a full family at the bound, only an entry limit", {.maxEntries = 10}, FamilyCharged(kMostCharged), true},
        {"a full family past it, only an entry limit", {.maxEntries = 10}, FamilyCharged(kMostCharged + 2), false},
        {"an update at the bound, a larger budget", {.maxMemory = 16 << 20}, update(FamilyCharged(kMostCharged)), true},
        {"an update past it, a larger budget", {.maxMemory = 16 << 20}, update(FamilyCharged(kMostCharged + 2)), false},
        {"the most rules", {.maxMemory = 16 << 20}, manyRules, true},
        {"one rule more", {.maxMemory = 16 << 20}, tooManyRules, false},
    };
    for (const auto& c : cases) {
        CStatsCollector stats;
        CWebSecCache cache(c.config, stats);
        cache.Insert(Parent({.key = "k"}));

        CProtocolStream stream(c.family.Encode());
        const CenterRecord record = ReadCenterRecord(stream, cache.FamilyBudget());
        EXPECT_EQ(record.isTooLarge, !c.kept) << c.shape;
        if (c.kept) {
            const ParentRef kept = cache.Insert(record);
            EXPECT_EQ(kept->GetChildCount() + kept->GetRuleCount(), c.family.children.size() + c.family.rules.size())
                << c.shape;
            EXPECT_EQ(cache.Find("k"), kept) << c.shape;
            continue;
        }
        EXPECT_EQ(record.content.parent->Children(), nullptr) << c.shape;
        EXPECT_EQ(record.content.parent->Rules(), nullptr) << c.shape;
        EXPECT_THROW(cache.Insert(record), CWebSecCacheException) << c.shape;
        EXPECT_EQ(cache.Find("k"), nullptr) << c.shape << ": the entry that it was to replace is gone";
        EXPECT_EQ(stats.webSecCacheSize.Value(), 0U) << c.shape;
    }
}

standin::UrlFamily FamilyOfCopiedRules(size_t count, bool isUpdate) {
    standin::UrlFamily family{.key = "k", .isUpdate = isUpdate};
    family.rules.resize(count, {.pattern = test::CopiedPattern()});
    return family;
}

// Updates, each within the bounds of one family, may not take a family past them: past 4,096 rules in any cache, or
// past 4 MiB charged without a budget of the cache. The merged family is refused as a family read too large is.
TEST(WebSecCache, RefusesAnUpdateThatTakesItsFamilyPastTheFixedBounds) {
    constexpr uint64_t kMostCharged = 4 << 20;
    constexpr size_t kMostRules = 4096;
    const size_t compiled = kwb::CPCRE(test::CopiedPattern()).CompiledSize();
    const auto rulesOf = [](size_t count, const std::string& pattern, bool isUpdate) {
        standin::UrlFamily family{.key = "k", .isUpdate = isUpdate};
        for (size_t i = 0; i < count; ++i) family.rules.push_back({.pattern = pattern + std::to_string(i)});
        return family;
    };
    // Each half of the copied rules that take the family past its charge stays well within it.
    const size_t copied = kMostCharged / compiled / 2 + 1;
    const struct {
        const char* shape;
        WebSecCacheConfig config;
        standin::UrlFamily held;
        standin::UrlFamily update;
        bool kept;
    } cases[] = {
        {"the most rules", {.maxEntries = 10}, rulesOf(kMostRules - 1, "a", false), rulesOf(1, "b", true), true},
        {"one rule more", {.maxEntries = 10}, rulesOf(kMostRules, "a", false), rulesOf(1, "b", true), false},
        {"one rule more, a budget",
         {.maxMemory = 64 << 20},
         rulesOf(kMostRules, "a", false),
         rulesOf(1, "b", true),
         false},
        {"copied rules within a budget",
         {.maxMemory = 64 << 20},
         FamilyOfCopiedRules(copied, false),
         FamilyOfCopiedRules(copied, true),
         true},
        {"copied rules, only an entry limit",
         {.maxEntries = 10},
         FamilyOfCopiedRules(copied, false),
         FamilyOfCopiedRules(copied, true),
         false},
    };
    for (const auto& c : cases) {
        CStatsCollector stats;
        CWebSecCache cache(c.config, stats);
        cache.Insert(test::Receive(c.held));
        ASSERT_NE(cache.Find("k"), nullptr) << c.shape;

        const CenterRecord update = test::Receive(c.update);
        ASSERT_FALSE(update.isTooLarge) << c.shape;
        const size_t rules = c.held.rules.size() + c.update.rules.size();
        if (c.kept) {
            EXPECT_EQ(cache.Insert(update)->GetRuleCount(), rules) << c.shape;
            continue;
        }
        EXPECT_THROW(cache.Insert(update), CWebSecCacheException) << c.shape;
        EXPECT_EQ(cache.Find("k"), nullptr) << c.shape << ": the entry that it was to update is gone";
        EXPECT_EQ(stats.webSecCacheSize.Value(), 0U) << c.shape;
    }
}

// However few its rules, a family is charged what their compiled patterns take: the family that they take past its
// bound is refused, and one of a little less is kept and counted whole against the budget of the cache.
TEST(WebSecCache, ChargesEachRuleOfAFamilyItsCompiledPattern) {
    const size_t compiled = kwb::CPCRE(test::CopiedPattern()).CompiledSize();
    ASSERT_GT(compiled, 50'000U);
    const struct {
        const char* shape;
        WebSecCacheConfig config;
        bool isUpdate;
        uint64_t bound;
    } cases[] = {
        {"a full family, only an entry limit", {.maxEntries = 10}, false, 4 << 20},
        {"an update, a larger budget", {.maxMemory = 16 << 20}, true, 4 << 20},
        {"a full family, a budget of 1 MiB", {.maxMemory = 1 << 20}, false, 1 << 20},
    };
    for (const auto& c : cases) {
        // Those that fit when each takes a kilobyte more, and those whose patterns alone pass the bound.
        const size_t fitting = (c.bound - 1024) / (compiled + 1024);
        const size_t passing = c.bound / compiled + 1;
        for (const size_t count : {fitting, passing}) {
            CStatsCollector stats;
            CWebSecCache cache(c.config, stats);
            cache.Insert(Parent({.key = "k"}));

            CProtocolStream stream(FamilyOfCopiedRules(count, c.isUpdate).Encode());
            const CenterRecord record = ReadCenterRecord(stream, cache.FamilyBudget());
            EXPECT_EQ(record.isTooLarge, count == passing) << c.shape << ", " << count << " rules";
            if (record.isTooLarge) {
                EXPECT_EQ(record.content.parent->Rules(), nullptr) << c.shape;
                EXPECT_THROW(cache.Insert(record), CWebSecCacheException) << c.shape;
                continue;
            }
            EXPECT_EQ(cache.Insert(record)->GetRuleCount(), count) << c.shape;
            if (c.config.maxMemory != 0) {
                EXPECT_GT(stats.webSecCacheTotalMemory.Value(), count * compiled) << c.shape;
            }
        }
    }
}

TEST(WebSecCache, EvictsTheLeastRecentlyUsedInBatches) {
    const struct {
        uint32_t popSize;
        std::string kept;
    } cases[] = {{2, "efghijack"}, {0, "defghijack"}, {50, "k"}};
    for (const auto& c : cases) {
        CStatsCollector stats;
        CWebSecCache cache({.maxEntries = 10, .popSize = c.popSize}, stats);
        for (const char key : std::string("abcdefghij")) cache.Insert(Parent({.key = {key}}));
        cache.Find("a");
        cache.Insert(Parent({.key = "c"}));
        cache.Insert(Parent({.key = "k"}));
        EXPECT_EQ(Keys(cache), c.kept);
        EXPECT_EQ(stats.webSecCacheSize.Value(), c.kept.size());
    }
}

TEST(WebSecCache, KeepsToASoftBudgetAndRefusesWhatCanNeverFit) {
    CStatsCollector stats;
    CWebSecCache cache({.maxMemory = 1000, .popSize = 1}, stats);
    for (const char key : std::string("abcde")) cache.Insert(Accounting(key, 301));
    EXPECT_EQ(Keys(cache), "abcde");
    cache.Insert(Accounting('f', 301));
    EXPECT_EQ(Keys(cache), "bcdef");

    EXPECT_THROW(cache.Insert(Accounting('g', 1001)), CWebSecCacheException);
    EXPECT_EQ(Keys(cache), "bcdef");
    EXPECT_EQ(stats.webSecCacheTotalMemory.Value(), 5 * 301);
}

TEST(WebSecCache, ManyChangesToALargeFamilyDoNotExhaustTheBudget) {
    standin::UrlFamily family{.key = "k"}, update{.key = "k", .isUpdate = true};
    for (int i = 0; i < 2000; ++i) family.children.push_back({std::to_string(i)});
    for (int i = 0; i < 500; ++i)
        update.children.push_back({std::to_string(i), 80, "", {}, standin::UrlChange::Delete});

    CStatsCollector stats;
    CWebSecCache cache({.maxMemory = 1'000'000, .popSize = 1}, stats);
    cache.Insert(Parent(family));
    EXPECT_EQ(cache.Insert(test::Receive(update))->GetChildCount(), 1500);
    cache.Insert(Parent({.key = "z"}));
    EXPECT_EQ(Keys(cache), "kz");
}

TEST(WebSecCache, GaugesShowWhatIsHeld) {
    CStatsCollector stats;
    CWebSecCache cache({.maxEntries = 1, .maxMemory = 10000, .popSize = 1}, stats);
    const auto gauges = [&] {
        return std::vector{stats.webSecCacheFamilies.Value(), stats.webSecCacheChilds.Value(),
                           stats.webSecCacheTotalRules.Value(), stats.webSecCachePending.Value(),
                           stats.webSecCacheTotalDeleted.Value()};
    };
    cache.Insert(Parent({.key = "k", .children = {{"a"}, {"b"}, {"c"}}, .rules = {{.pattern = "x"}}}));
    for (const char* key : {"k", "k", "absent"}) {
        cache.MarkPending(key, 60);
        cache.MarkDeleted(key);
    }
    cache.ReplaceCategories(cache.Find("k"), {1, 2, 3});
    EXPECT_THAT(cache.Find("k")->GetCategories(), ElementsAre(1, 2, 3));
    EXPECT_THAT(gauges(), ElementsAre(1, 3, 1, 1, 1));

    cache.Insert(test::Receive(
        {.key = "k", .children = {{.subDomain = "a", .change = standin::UrlChange::Delete}}, .isUpdate = true}));
    EXPECT_THAT(gauges(), ElementsAre(1, 2, 1, 0, 0));

    cache.Insert(Accounting('z', 101));
    EXPECT_THAT(gauges(), ElementsAre(0, 0, 0, 0, 0));
    EXPECT_EQ(stats.webSecCacheTotalMemory.Value(), 101);
}

TEST(WebSecCache, AnswersButStoresNothingDuringASave) {
    CStatsCollector stats;
    CWebSecCache cache({.maxEntries = 10}, stats);
    cache.Insert(Parent({.key = "k", .children = {{"a"}}}));
    cache.Save([&](const auto&) {
        cache.Insert(Parent({.key = "new"}));
        EXPECT_EQ(cache.Insert(test::Receive({.key = "k", .children = {{"b"}}, .isUpdate = true}))->GetChildCount(), 2);
        EXPECT_EQ(cache.Find("k")->GetChildCount(), 1);
    });
    EXPECT_EQ(Keys(cache), "k");
}

}  // namespace
}  // namespace VORNSDK
