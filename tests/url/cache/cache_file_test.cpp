#include "url/cache/cache_file.hpp"

#include <gmock/gmock.h>

#include "kwb/io/replacing_file.hpp"
#include "kwb/platform/clock.hpp"
#include "standins/common/gzip.hpp"
#include "tests/support/full_disk.hpp"
#include "tests/support/resident_memory.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/url/records.hpp"
#include "url/cache/cache_body.hpp"
#include "url/cache/cache_exception.hpp"
#include "url/cache/cache_lines.hpp"

namespace VORNSDK {
namespace {

using standin::UrlPattern;
using test::Parent;
using testing::HasSubstr;

class CacheFile : public testing::Test {
protected:
    // Into `loaded`. The text of the failure, after its code.
    std::string Load() try {
        LoadCache(loaded, path, [&](std::string text) { syncPoint = text; });
        return "ok";
    } catch (const CWebSecCacheException& error) {
        return std::to_string(static_cast<int>(error.Code())) + ' ' + error.what();
    }

    static std::string Text(CWebSecCache& cache) {
        std::string text;
        cache.Save([&](const auto& parents) {
            for (const ParentRef& parent : parents) text += Serialize(*parent, std::nullopt);
        });
        return text;
    }

    static std::string Plain(const std::string& lines) { return "2,01.01.02,then,42,\n" + standin::Gzip(lines); }
    // A file in the form that a save writes, with these lines.
    void WriteNormal(const std::string& lines) const {
        kwb::CFile file(path, "wb");
        file.Write("1,01.01.02,then,,\n");
        CacheBodyWriter body(file);
        body.Deflate(lines);
        body.EndFamily();
        body.DeflateEnd();
    }

    test::TempFolder folder;
    const std::string path = folder.Path("urls.cache");
    CStatsCollector stats;
    CWebSecCache saved{{.maxEntries = 100000}, stats};
    CWebSecCache loaded{{.maxEntries = 100000}, stats};
    std::string syncPoint;
};

TEST_F(CacheFile, WritesAFamilyAsItsLines) {
    const ParentRef received =
        Parent({.key = "a.com",
                .children = {{"s", 8080, "/p", {}}},
                .rules = {{UrlPattern::kCategory, "\\d+", {3}, "unused"}, {UrlPattern::kKey, "(x)", {}, "$1"}}});
    const CUrlCatParent parent("a.com", {5, 7}, {.expiry = 1000, .laterLimit = 0xFFFFFFFE, .refreshValue = 9},
                               {.deleted = true},
                               {.children = std::make_shared<CUrlCatChildren>(*received->Children()),
                                .rules = std::make_shared<CPCRERuleInstance>(*received->Rules())});
    const std::string members = "s.a.com:8080/p 0  0 0\n1 1 3, \\d+\n2 0  (x) $1\n";
    EXPECT_EQ(Serialize(parent, std::nullopt), "2 1 a.com 2 5,7, 0 1 1000 -2 9\n" + members);
    EXPECT_EQ(Serialize(parent, 600), "2 1 a.com 2 5,7, 0 1 600\n" + members);
}

TEST_F(CacheFile, LoadsWhatWasSavedInItsOrder) {
    const std::string awkward = "a b\n\x1bs\\ c";
    saved.Insert(
        Parent({.key = awkward,
                .children = {{.path = awkward}},
                .rules = {{UrlPattern::kKey, awkward, {1}, awkward}, {UrlPattern::kEmbeddedUrl, "(x)", {}, ""}},
                .ttlSeconds = 1'000'000'000,
                .version = 0xFFFFFFF0}));
    for (int i = 0; i < 5000; ++i) saved.Insert(Parent({.key = std::to_string(i * 7919) + ".com", .categories = {1}}));
    saved.Find("0.com");
    saved.MarkDeleted("7919.com");
    const std::string expected = Text(saved);
    saved.Insert(Parent({.key = "pending.com"}));
    saved.MarkPending("pending.com", 60);
    saved.Insert(
        Parent({.key = "overlong.com", .rules = {{.type = UrlPattern::kKey, .text = std::string(40000, ' ')}}}));

    SaveCache(saved, path, "1,2\\3\n4", std::nullopt);
    EXPECT_THAT(kwb::ReadWholeFile(path, 1 << 20).substr(0, 43),
                testing::MatchesRegex(R"(1,01\.01\.02,....-..-.. ..:..:..,1\\,2\\\\3\\n4,.)"));
    ASSERT_EQ(Load(), "ok");
    EXPECT_EQ(syncPoint, "1,2\\3\n4");
    EXPECT_TRUE(Text(loaded) == expected);
    const ParentRef parent = loaded.Find(awkward);
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->GetValidity().expiry, saved.Find(awkward)->GetValidity().expiry);
    EXPECT_EQ(parent->Rules()->Acts()[0]->GetPattern(), awkward);
}

// A parent keyed `key` with `count` children below it, each named as the Center names it, by its sub-domain alone.
ParentRef LongKeyFamily(const std::string& key, int count) {
    CUrlCatChildren::Builder children(key);
    for (int i = 0; i < count; ++i) children.AddBelowParent("s" + std::to_string(i), 80, "", {});
    return kwb::MakeRef<CUrlCatParent>(key, Categories{}, Validity::FromNow(60), RecordFlags{},
                                       FamilyMembers{.children = children.Finish()});
}

// Updates may grow a family without its children being charged. Its children take little below a long key, but the
// file writes the key whole in each, and a save leaves out a family whose keys whole would pass what a store holds.
TEST_F(CacheFile, LeavesOutAFamilyThatALoadCouldNotHold) {
    const std::string key(60000, 'k');
    saved.Insert(LongKeyFamily(key, 72000));
    saved.Insert(Parent({.key = "next.com", .children = {{"a", 80, "", {3}}}}));

    SaveCache(saved, path, "", std::nullopt);
    ASSERT_EQ(Load(), "ok");
    EXPECT_FALSE(loaded.Find(key));
    ASSERT_TRUE(loaded.Find("next.com"));
    EXPECT_EQ(loaded.Find("next.com")->GetChildCount(), 1);
}

// Children that the Center names below a long key take a few bytes each in memory, and the key whole in each line of
// the file: 1,000 children below a key of 60,000 bytes are 60 MB of text, which neither a save nor a load holds whole.
TEST_F(CacheFile, SavesAndLoadsAFamilyOfLongKeysInPieces) {
    const std::string key(60000, 'k');
    saved.Insert(LongKeyFamily(key, 1000));

    test::ResetResidentPeak();
    const double before = test::ResidentMegabytes();
    SaveCache(saved, path, "", std::nullopt);
    if (test::kMemoryIsMeasured) {
        EXPECT_LT(test::PeakResidentMegabytes() - before, 8);
    }

    test::ResetResidentPeak();
    const double beforeLoad = test::ResidentMegabytes();
    ASSERT_EQ(Load(), "ok");
    if (test::kMemoryIsMeasured) {
        EXPECT_LT(test::ResidentMegabytes() - beforeLoad, 8);
    }
    ASSERT_TRUE(loaded.Find(key));
    EXPECT_EQ(loaded.Find(key)->GetChildCount(), 1000);
    std::vector<std::string> keys;
    loaded.Find(key)->Children()->ForEach([&](const ChildView& child) { keys.push_back(child.Key().Text()); });
    ASSERT_EQ(keys.size(), 1000u);
    EXPECT_EQ(keys[7], "s7." + key);
}

// The lines of a family "k" of category 5 with these rules, then of a plain family that shows that the load went on.
std::string FamilyOfRuleLines(const std::vector<std::string>& patterns, size_t children) {
    std::string lines =
        std::to_string(patterns.size()) + ' ' + std::to_string(children) + " k 1 5, 0 1 2000000000 2100000000 9\n";
    for (size_t i = 0; i < children; ++i) lines += "c" + std::to_string(i) + ".k 1 6,\n";
    for (const std::string& pattern : patterns) lines += "1 1 7, " + pattern + '\n';
    return lines + "0 0 next.com 1 3, 0 0 2000000000 2100000000 0\n";
}

std::vector<std::string> Numbered(const std::string& stem, size_t count) {
    std::vector<std::string> patterns;
    for (size_t i = 0; i < count; ++i) patterns.push_back(stem + std::to_string(i));
    return patterns;
}

// A file may hold any family, but a loaded one is held to the bounds of one family as one from the Center is: 4,096
// rules, and 16 MiB of them compiled. Past them its parent is kept alone with its own categories and flags, naming no
// version so that the Center sends it whole, and the host's log hears of it.
TEST_F(CacheFile, HoldsALoadedFamilyToTheBoundsOfOne) {
    constexpr size_t kMostRules = 4096;
    constexpr uint64_t kMostRuleBytes = 16 << 20;
    const uint64_t each = CPCRERuleAct({.pattern = test::CopiedPattern(), .values = {7}}).GetMemorySize();
    const size_t mostCopied = kMostRuleBytes / each;
    const struct {
        const char* shape;
        std::vector<std::string> patterns;
        bool kept;
    } cases[] = {
        {"the most rules", Numbered("a", kMostRules), true},
        {"one rule more", Numbered("a", kMostRules + 1), false},
        {"rules that take the most compiled", std::vector(mostCopied, test::CopiedPattern()), true},
        {"one rule more compiled", std::vector(mostCopied + 1, test::CopiedPattern()), false},
    };
    for (const auto& c : cases) {
        CWebSecCache cache{{.maxEntries = 10}, stats};
        WriteNormal(FamilyOfRuleLines(c.patterns, 2));
        const test::HostLog log;
        LoadCache(cache, path, [](std::string) {});
        ASSERT_NE(cache.Find("next.com"), nullptr) << c.shape;
        const ParentRef family = cache.Find("k");
        ASSERT_NE(family, nullptr) << c.shape;
        EXPECT_EQ(family->GetCategories(), Categories{5}) << c.shape;
        EXPECT_EQ(log.CountOf("The family of k passes the bounds of one family"), c.kept ? 0U : 1U) << c.shape;
        if (c.kept) {
            EXPECT_EQ(family->GetRuleCount(), c.patterns.size()) << c.shape;
            EXPECT_EQ(family->GetChildCount(), 2U) << c.shape;
            continue;
        }
        EXPECT_TRUE(family->HasMembersLeftOut()) << c.shape;
        EXPECT_EQ(family->Rules(), nullptr) << c.shape;
        EXPECT_EQ(family->Children(), nullptr) << c.shape;
        EXPECT_EQ(family->GetValidity().refreshValue, 0U) << c.shape;
        EXPECT_TRUE(family->GetFlags().deleted) << c.shape;
        EXPECT_EQ(family->GetValidity().expiry, 2000000000) << c.shape;
    }
}

// A file of a release that took every pattern may hold rules that compile to more than 1 MiB. They are left out of the
// family, which keeps its other rules, and the host's log hears of them as of those that the Center sends.
TEST_F(CacheFile, LeavesOutTheRulesOfALoadedFamilyThatCompileTooLargeAndSaysSo) {
    std::string huge = "(*UTF)(*UCP)(?i)";
    for (int i = 0; i < 3000; ++i) huge += "\\w+?";  // 1.16 MB compiled
    CWebSecCache cache{{.maxEntries = 10}, stats};
    WriteNormal(FamilyOfRuleLines({"a", huge, huge + "x", "b"}, 1));
    const test::HostLog log;
    LoadCache(cache, path, [](std::string) {});
    const ParentRef family = cache.Find("k");
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->GetRuleCount(), 2U);
    EXPECT_EQ(family->GetChildCount(), 1U);
    EXPECT_EQ(log.CountOf("2 rules of the family of k have patterns that compile to more than 1048576 bytes: they are "
                          "left out"),
              1U);
}

TEST_F(CacheFile, PreloadedEntriesStartAfreshUnlessTheyWereWithdrawn) {
    saved.Insert(Parent({.key = "a.com", .ttlSeconds = 0}));
    saved.Insert(Parent({.key = "withdrawn.com"}));
    saved.MarkDeleted("withdrawn.com");
    SaveCache(saved, path, "", 3000);
    ASSERT_EQ(Load(), "ok");
    EXPECT_FALSE(loaded.Find("withdrawn.com"));
    const Validity validity = loaded.Find("a.com")->GetValidity();
    EXPECT_NEAR(validity.expiry - kwb::Clock::UnixSeconds(), 3000, 100);
    EXPECT_EQ(validity.laterLimit - validity.expiry, 1000);
}

TEST_F(CacheFile, TellsWhatIsWrongWithAFile) {
    const std::string good = "0 0 a.com 1 5, 600\n";
    const char* const bad = "2 CWebSecCache::Load() - Unable to load cache because Inflate failed";
    std::string damaged = Plain(good);
    damaged[damaged.size() - 6] ^= 1;
    const std::pair<std::string, const char*> cases[] = {
        {Plain(good + "unended"), "ok"},
        {"1,01.01.01,then,,\nanything", "ok"},
        {"1,01.01.02", "is empty"},
        {"3,01.01.02,then,,\n",
         "1 CWebSecCache::Load() - Unable to load cache because the file format is incorrect (3)"},
        {"1,02.00.00,then,,\n", "version incompatibility (02.00.00)"},
        {"1" + Plain(good).substr(1), bad},
        {damaged, bad},
        {Plain(good).substr(0, damaged.size() - 1), bad},
        {Plain("0 0 a.com 1 5,\n"), bad},
        {Plain("0 0 a.com 2 5, 600\n"), bad},
        {Plain("0 -1 a.com 1 5, 600\n"), bad},
        {Plain("1 0 a.com 1 5, 600\n1 0 \n"), bad},
        {Plain("0 0 " + std::string(65536, 'k') + " 1 5, 600\n"), bad},
    };
    EXPECT_THAT(Load(),
                HasSubstr("0 CWebSecCache::Load() - Unable to load cache due to cache file accessibility issue"));
    for (const auto& [content, outcome] : cases) {
        kwb::WriteWholeFile(path, content);
        EXPECT_THAT(Load(), HasSubstr(outcome)) << &content - &cases[0].first;
    }
    EXPECT_THAT(Text(loaded), testing::MatchesRegex("0 0 a.com 1 5, 0 0 [0-9]+ [0-9]+ 0\n"));
}

TEST_F(CacheFile, ReadsAFirstLineOf192KiBAndNoLonger) {
    const std::string body = standin::Gzip("0 0 a.com 1 5, 600\n");
    const std::pair<size_t, const char*> cases[] = {
        {(192 << 10) - 1, "ok"},
        {192 << 10, "2 CWebSecCache::Load() - Unable to load cache because Inflate failed"},
    };
    for (const auto& [length, outcome] : cases) {
        std::string header = "2,01.01.02,then,42,";
        header.resize(length, 'x');
        kwb::WriteWholeFile(path, header + "\n" + body);
        EXPECT_THAT(Load(), HasSubstr(outcome)) << length;
    }
}

TEST_F(CacheFile, AFailedSaveLeavesTheOldFileAndAWorkingCache) {
    kwb::WriteWholeFile(path, "old");
    saved.Insert(Parent({.key = "a.com"}));
    {
        const test::FullDisk full(50);
        EXPECT_THROW(SaveCache(saved, path, "", std::nullopt), CWebSecCacheException);
    }
    EXPECT_EQ(kwb::ReadWholeFile(path, 1 << 20), "old");
    saved.Insert(Parent({.key = "b.com"}));
    EXPECT_TRUE(saved.Find("b.com"));
}

}  // namespace
}  // namespace VORNSDK
