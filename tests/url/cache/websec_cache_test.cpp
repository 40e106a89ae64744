#include "url/cache/websec_cache.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <list>
#include <map>
#include <random>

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
// letter of a child's sub-domain. The charge must be even, so the children are odd in number.
standin::UrlFamily FamilyCharged(uint64_t charge) {
    constexpr size_t kMostLetters = 60000;
    const uint64_t rest = charge - 107;
    size_t count = (rest + 41 + 2 * kMostLetters - 1) / (41 + 2 * kMostLetters);
    count += count % 2 == 0;
    uint64_t letters = (rest - 41 * count) / 2;
    standin::UrlFamily family{.key = "k"};
    for (size_t left = count; left > 0; --left) {
        const uint64_t these = (letters + left - 1) / left;
        family.children.push_back({std::string(these, 'a')});
        letters -= these;
    }
    return family;
}

constexpr char kLeftOut[] = "The family of k passes the bounds of one family";

standin::UrlFamily AsUpdate(standin::UrlFamily family) {
    family.isUpdate = true;
    return family;
}

standin::UrlFamily FamilyOfRules(size_t count, const std::string& pattern, bool isUpdate = false) {
    standin::UrlFamily family{.key = "k", .categories = {5}, .version = 7, .isUpdate = isUpdate};
    for (size_t i = 0; i < count; ++i) family.rules.push_back({.pattern = pattern + std::to_string(i)});
    return family;
}

standin::UrlFamily FamilyOfCopiedRules(size_t count, bool isUpdate) {
    standin::UrlFamily family{.key = "k", .categories = {5}, .version = 7, .isUpdate = isUpdate};
    family.rules.resize(count, {.pattern = test::CopiedPattern()});
    return family;
}

// What one rule of the copied pattern takes, compiled and held.
uint64_t CopiedRuleBytes() { return test::Parent(FamilyOfCopiedRules(1, false))->RuleBytes(); }

// The parent that is kept of a family past the bounds of one answers alone with its own categories, and names no
// version, so that the Center sends the family whole the next time. The host's log hears of it once.
void ExpectLeftOut(CWebSecCache& cache, const CenterRecord& record, const char* shape) {
    EXPECT_FALSE(record.isTooLarge) << shape;
    const test::HostLog log;
    for (int refresh = 0; refresh < 2; ++refresh) {
        const ParentRef kept = cache.Insert(record);
        EXPECT_EQ(cache.Find("k"), kept) << shape;
        EXPECT_EQ(kept->Children(), nullptr) << shape;
        EXPECT_EQ(kept->Rules(), nullptr) << shape;
        EXPECT_EQ(kept->GetCategories(), record.content.parent->GetCategories()) << shape;
        EXPECT_EQ(kept->GetValidity().refreshValue, 0U) << shape;
    }
    EXPECT_EQ(log.CountOf(kLeftOut), 1U) << shape;
}

// Without a budget of the cache, and for an update in any cache, a family may be charged 64 MiB; and no family may
// carry more than 4,096 rules, or rules that take more than 16 MiB compiled.
TEST(WebSecCache, KeepsTheParentAloneOfAFamilyPastTheBoundsOfOne) {
    constexpr uint64_t kMostCharged = uint64_t{64} << 20;
    constexpr size_t kMostRules = 4096;
    constexpr uint64_t kMostRuleBytes = 16 << 20;
    const size_t mostCopied = kMostRuleBytes / CopiedRuleBytes();
    ASSERT_EQ(test::Receive(FamilyCharged(kMostCharged)).content.parent->GetMemorySize(), kMostCharged);
    const struct {
        const char* shape;
        WebSecCacheConfig config;
        standin::UrlFamily family;
        bool kept;
    } cases[] = {
        {"a full family at the bound, only an entry limit", {.maxEntries = 10}, FamilyCharged(kMostCharged), true},
        {"a full family past it, only an entry limit", {.maxEntries = 10}, FamilyCharged(kMostCharged + 2), false},
        {"an update at the bound, a larger budget",
         {.maxMemory = 80 << 20},
         AsUpdate(FamilyCharged(kMostCharged)),
         true},
        {"an update past it, a larger budget",
         {.maxMemory = 80 << 20},
         AsUpdate(FamilyCharged(kMostCharged + 2)),
         false},
        {"the most rules", {.maxMemory = 16 << 20}, FamilyOfRules(kMostRules, "a"), true},
        {"one rule more", {.maxMemory = 16 << 20}, FamilyOfRules(kMostRules + 1, "a"), false},
        {"one rule more, only an entry limit", {.maxEntries = 10}, FamilyOfRules(kMostRules + 1, "a"), false},
        {"rules that take the most compiled", {.maxMemory = 1 << 20}, FamilyOfCopiedRules(mostCopied, false), true},
        {"one rule more compiled", {.maxMemory = 1 << 20}, FamilyOfCopiedRules(mostCopied + 1, false), false},
    };
    for (const auto& c : cases) {
        CStatsCollector stats;
        CWebSecCache cache(c.config, stats);
        cache.Insert(Parent({.key = "k"}));

        CProtocolStream stream(c.family.Encode());
        const CenterRecord record = ReadCenterRecord(stream, cache.FamilyBudget());
        if (!c.kept) {
            ExpectLeftOut(cache, record, c.shape);
            EXPECT_EQ(stats.webSecCacheSize.Value(), 1U) << c.shape;
            continue;
        }
        const ParentRef kept = cache.Insert(record);
        EXPECT_EQ(kept->GetChildCount() + kept->GetRuleCount(), c.family.children.size() + c.family.rules.size())
            << c.shape;
        EXPECT_EQ(cache.Find("k"), kept) << c.shape;
    }
}

// The host's log callback may call into the engine, so it hears of a family left out once the cache's lock is free.
TEST(WebSecCache, TellsTheLogOfAFamilyLeftOutOutsideItsLock) {
    CStatsCollector stats;
    static CWebSecCache* cache;
    CWebSecCache held({.maxEntries = 10}, stats);
    cache = &held;
    kwb::KwbSetTraceCallback([](int32_t, const char*) { cache->Insert(Parent({.key = "z"})); });
    cache->Insert(test::Receive(FamilyOfRules(4097, "a")));
    kwb::KwbSetTraceCallback(nullptr);
    EXPECT_NE(cache->Find("z"), nullptr);
}

// Updates, each within the bounds of one family, may take a family past them: past 4,096 rules or rules that take 16
// MiB compiled, in any cache. The family's parent is then kept alone, as for a family read past them.
TEST(WebSecCache, KeepsTheParentAloneOfAFamilyThatUpdatesTakePastTheBoundsOfOne) {
    constexpr size_t kMostRules = 4096;
    const size_t halfCopied = (16 << 20) / CopiedRuleBytes() / 2;
    const struct {
        const char* shape;
        WebSecCacheConfig config;
        standin::UrlFamily held;
        standin::UrlFamily update;
        bool kept;
    } cases[] = {
        {"the most rules", {.maxEntries = 10}, FamilyOfRules(kMostRules - 1, "a"), FamilyOfRules(1, "b", true), true},
        {"one rule more", {.maxEntries = 10}, FamilyOfRules(kMostRules, "a"), FamilyOfRules(1, "b", true), false},
        {"one rule more, a budget",
         {.maxMemory = 64 << 20},
         FamilyOfRules(kMostRules, "a"),
         FamilyOfRules(1, "b", true),
         false},
        {"copied rules at the most compiled, a budget",
         {.maxMemory = 1 << 20},
         FamilyOfCopiedRules(halfCopied, false),
         FamilyOfCopiedRules(halfCopied, true),
         true},
        {"copied rules past it, a budget",
         {.maxMemory = 1 << 20},
         FamilyOfCopiedRules(halfCopied, false),
         FamilyOfCopiedRules(halfCopied + 2, true),
         false},
        {"copied rules past it, only an entry limit",
         {.maxEntries = 10},
         FamilyOfCopiedRules(halfCopied, false),
         FamilyOfCopiedRules(halfCopied + 2, true),
         false},
    };
    for (const auto& c : cases) {
        CStatsCollector stats;
        CWebSecCache cache(c.config, stats);
        cache.Insert(test::Receive(c.held));
        ASSERT_NE(cache.Find("k"), nullptr) << c.shape;

        const CenterRecord update = test::Receive(c.update);
        ASSERT_FALSE(update.isTooLarge) << c.shape;
        ASSERT_FALSE(update.content.parent->HasMembersLeftOut()) << c.shape;
        if (!c.kept) {
            ExpectLeftOut(cache, update, c.shape);
            continue;
        }
        EXPECT_EQ(cache.Insert(update)->GetRuleCount(), c.held.rules.size() + c.update.rules.size()) << c.shape;
    }
}

// A family is charged its list of rules, whatever they take compiled. What all entries' rules take compiled is bounded
// apart, at 256 MiB, by evicting the least recently used.
TEST(WebSecCache, ChargesRulesTheirListAndBoundsWhatTheyTakeCompiledApart) {
    CStatsCollector stats;
    CWebSecCache cache({.maxMemory = 1 << 20}, stats);
    const ParentRef copied = cache.Insert(test::Receive(FamilyOfCopiedRules(100, false)));
    ASSERT_EQ(copied->GetRuleCount(), 100U);
    EXPECT_EQ(stats.webSecCacheTotalMemory.Value(), Parent({.key = "k", .categories = {5}})->GetMemorySize() + 32);

    // Families that share one compiled rule, each charged for it as often as it holds it.
    const auto act = copied->Rules()->Acts().front();
    const uint64_t each = act->GetMemorySize();
    const auto familyOf = [&](char key, size_t rules) {
        auto instance = std::make_shared<CPCRERuleInstance>();
        for (size_t i = 0; i < rules; ++i) instance->AddRuleAct(act);
        return kwb::MakeRef<CUrlCatParent>(std::string{key}, Categories{1}, Validity::FromNow(3600), RecordFlags{},
                                           FamilyMembers{.rules = std::move(instance)});
    };
    const size_t most = (uint64_t{256} << 20) / each;
    cache.Insert(familyOf('a', most / 4));
    cache.Insert(familyOf('b', most / 4));
    cache.Insert(familyOf('c', most / 4));
    cache.Insert(familyOf('d', most - 3 * (most / 4) - 100));
    EXPECT_EQ(Keys(cache), "kabcd");
    cache.Find("a");
    cache.Insert(familyOf('e', 1));
    EXPECT_EQ(Keys(cache), "bcdae");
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

// Far more keys than fit, looked up and inserted at random, against a list in the order of use: enough of them that
// the tables grow, entries go from the middle of their runs, and the record of uses is cut back many times.
TEST(WebSecCache, KeepsTheOrderOfUseOfManyEntries) {
    constexpr uint32_t kMaxEntries = 700;
    CStatsCollector stats;
    CWebSecCache cache({.maxEntries = kMaxEntries, .popSize = 3}, stats);
    std::list<std::string> order;  // Oldest first.
    std::map<std::string, std::list<std::string>::iterator> places;
    const auto remove = [&](const std::string& key) {
        const auto place = places.find(key);
        if (place == places.end()) return false;
        order.erase(place->second);
        places.erase(place);
        return true;
    };
    const auto append = [&](const std::string& key) { places[key] = order.insert(order.end(), key); };

    std::mt19937 random(7);
    for (int step = 0; step < 60'000; ++step) {
        const std::string key = "k" + std::to_string(random() % 2000);
        if (random() % 3 == 0) {
            remove(key);
            // A full cache makes room for a whole batch.
            const int batch = order.size() >= kMaxEntries ? 3 : 0;
            for (int popped = 0; popped < batch; ++popped) remove(order.front());
            append(key);
            cache.Insert(Parent({.key = key}));
        } else {
            const bool held = remove(key);
            if (held) append(key);
            ASSERT_EQ(cache.Find(key) != nullptr, held) << key << " at step " << step;
        }
    }
    std::vector<std::string> kept;
    cache.Save([&](const auto& parents) {
        for (const ParentRef& parent : parents) kept.push_back(parent->GetKey());
    });
    EXPECT_THAT(kept, testing::ElementsAreArray(order));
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
