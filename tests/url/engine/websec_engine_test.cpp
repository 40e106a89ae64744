#include "url/engine/websec_engine.hpp"

#include <gmock/gmock.h>

#include <fstream>
#include <thread>

#include "standins/center/cache_sync.hpp"
#include "standins/center/login.hpp"
#include "standins/center/url_categories.hpp"
#include "standins/common/gzip.hpp"
#include "tests/support/center_link.hpp"
#include "tests/support/trace_reader.hpp"
#include "tests/support/waiting.hpp"
#include "tests/url/records.hpp"
#include "url/model/record_text.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

using namespace std::chrono_literals;
using standin::Op;
using standin::UrlChange;
using standin::UrlPattern;
using test::Eventually;
using testing::ElementsAre;

class UrlEngine : public testing::Test {
protected:
    ~UrlEngine() override {
        engine->StopRequests();
        link->broker.StopCurlWrapperContainer();
    }

    void Start(const std::string& keys) {
        link.emplace(center, keys);
        engine.emplace(link->settings->Config().webSec, link->broker, link->stats);
        engine->Init(*(*link)->GetSettings());
    }

    // "5,7,"
    std::string Classify(std::string_view url, bool hasContext = false) {
        const auto result = engine->ClassifyUrl(*(*link)->GetSettings(), {.url = url, .hasContext = hasContext});
        return FormatCategoryIds(result->GetCategories());
    }

    // Each URL with the categories it must get, as "3,7,".
    void ExpectAnswers(std::initializer_list<std::pair<const char*, const char*>> answers) {
        for (const auto& [url, categories] : answers) EXPECT_EQ(Classify(url), categories) << url;
    }

    // Ten URLs of one domain, each of which must get these categories.
    void ExpectTenUrls(const char* categories) {
        for (int i = 1; i <= 10; ++i) {
            const std::string url = "s" + std::to_string(i) + ".a.com/p" + std::to_string(i);
            EXPECT_EQ(Classify(url), categories) << url;
        }
    }

    bool Becomes(std::string_view url, const char* categories) {
        return Eventually([&] { return Classify(url) == categories; });
    }

    // "key@held version" for each question so far.
    std::string Asked() const {
        std::string asked;
        for (auto request : center.Requests(Op::ClassifyUrl)) {
            asked += request.fields["key"] + '@' + request.fields["heldVersion"] + ' ';
        }
        return asked;
    }

    // The values of these counters, in this order.
    std::vector<uint32_t> Counted(std::initializer_list<StatCounter CStatsCollector::*> counters) const {
        std::vector<uint32_t> values;
        for (const auto counter : counters) values.push_back((link->stats.*counter).Value());
        return values;
    }

    void Synchronize() { engine->SynchronizeCache(*link->broker.GetSession()); }
    void Withdraw(const char* key, bool reclassify) {
        center.Service<standin::CacheSync>().CorrectUrl(key, reclassify);
    }

    standin::Center center;
    standin::UrlCategories& known = center.Service<standin::UrlCategories>();
    std::optional<test::CenterLink> link;
    std::optional<CWebSecEngine> engine;
};

TEST_F(UrlEngine, WaitsForTheChangesOfAnExpiredFamily) {
    known.Set(
        {.key = "a.com", .categories = {1}, .children = {{"kept", 80, "", {2}}, {"gone", 80, "", {3}}}, .version = 7});
    Start("WebSecZeroLatencyMode=0");
    EXPECT_EQ(Classify("gone.a.com"), "3,");
    known.Set(
        {.key = "a.com", .categories = {9}, .children = {{"gone", 80, "", {3}, UrlChange::Delete}}, .isUpdate = true});
    EXPECT_EQ(Classify("gone.a.com"), "3,");

    for (const auto& [url, categories] : {std::pair{"gone.a.com", "9,"}, {"kept.a.com", "2,"}}) {
        kwb::Clock::Advance(61min);
        EXPECT_EQ(Classify(url), categories);
    }
    EXPECT_EQ(Asked(), "a.com@0 a.com@7 a.com@1 ");
    EXPECT_EQ(link->stats.webSecExpiredHits.Value(), 2);
    EXPECT_EQ(link->stats.webSecCacheParentMisses.Value(), 3);
    EXPECT_EQ(link->stats.webSecCacheParentHits.Value(), 1);
}

TEST_F(UrlEngine, CountsEachRuleTypeAndChildSearchThatWasTried) {
    known.Set({.key = "a.com",
               .categories = {3, 7},
               .children = {{"news", 80, "", {10}}},
               .rules = {{UrlPattern::kCategory, "\\.exe$", {20}},
                         {UrlPattern::kKey, "^([^/]+/~\\w+)", {}, "$1"},
                         {UrlPattern::kEmbeddedUrl, "\\?to=(.+)", {}, "$1"}}});
    known.Set({.key = "a.com/~ann", .categories = {30}});
    known.Set({.key = "inner.org", .categories = {3}});
    Start("WebSecZeroLatencyMode=0");
    ExpectAnswers({
        {"news.a.com/x", "10,"},
        {"a.com/file.exe", "20,"},
        {"a.com/~ann/diary", "30,"},
        {"a.com/go?to=inner.org", "3,3,7,"},
        {"unheard-of.org", "0,"},
        {"a.com/y", "3,7,"},
    });

    // The rules are tried key first, then embedded URL, then category, until one applies; the children only when
    // none did.
    using S = CStatsCollector;
    EXPECT_THAT(Counted({&S::webSecCatRulesHits, &S::webSecCatRulesMisses, &S::webSecDBKeyRulesHits,
                         &S::webSecDBKeyRulesMisses, &S::webSecEmbeddedRulesHits, &S::webSecEmbeddedRulesMisses,
                         &S::webSecCacheChildHits, &S::webSecCacheChildMisses}),
                ElementsAre(1, 2, 1, 4, 1, 3, 1, 1));
    EXPECT_THAT(Counted({&S::webSecTotalUnknown, &S::webSecTotalClassifyUrlRequests,
                         &S::webSecTotalClassifyUrlCurrRequests, &S::webSecTotalClassifyUrlErrors}),
                ElementsAre(1, 6, 0, 0));
}

// Under an entry limit alone, a family of 80,000 children answers from them, and the Center is asked once.
TEST_F(UrlEngine, AFamilyOfManyChildrenAnswersItsUrlsFromOneAnswer) {
    standin::UrlFamily family{.key = "a.com", .categories = {5}, .version = 7};
    for (int i = 0; i < 80'000; ++i) family.children.push_back({"s" + std::to_string(i), 80, "", {2}});
    known.Set(std::move(family));
    Start("WebSecZeroLatencyMode=0;WebSecCacheMaxEntries=1000");
    ExpectTenUrls("2,");
    EXPECT_EQ(Asked(), "a.com@0 ");
}

// A rule whose pattern compiles past the ceiling of patterns is left out, and the others of its family still apply. The
// host's log hears of it once, not at each refresh of the family.
TEST_F(UrlEngine, ARuleWhosePatternCompilesTooLargeIsToldToTheHostOnce) {
    std::string tooLarge = "(*UTF)(*UCP)(\\w+)";
    for (int i = 0; i < 2000; ++i) tooLarge += "\\w+?\\W*?(?:x)";
    known.Set({.key = "a.com",
               .categories = {5},
               .rules = {{UrlPattern::kCategory, tooLarge, {9}}, {UrlPattern::kCategory, "/p", {2}}},
               .version = 7});
    const test::HostLog log;
    Start("WebSecZeroLatencyMode=0");
    ExpectTenUrls("2,");
    kwb::Clock::Advance(61min);
    ExpectTenUrls("2,");
    EXPECT_EQ(Asked(), "a.com@0 a.com@7 ");
    EXPECT_EQ(log.CountOf("1 rules of the family of a.com have patterns that compile to more than 1048576 bytes"), 1U);
}

// A family past the bounds of one answers from the cache with its own categories. The host's log hears of it once,
// and a refresh asks for the whole family again.
TEST_F(UrlEngine, AFamilyPastTheBoundsOfOneAnswersItsUrlsFromItsOwnCategories) {
    standin::UrlFamily family{.key = "a.com", .categories = {5}, .version = 7};
    for (int i = 0; i <= kMaxFamilyRules; ++i)
        family.rules.push_back({UrlPattern::kCategory, "/q" + std::to_string(i)});
    known.Set(std::move(family));
    const test::HostLog log;
    Start("WebSecZeroLatencyMode=0");
    ExpectTenUrls("5,");
    EXPECT_EQ(Asked(), "a.com@0 ");

    kwb::Clock::Advance(61min);
    ExpectTenUrls("5,");
    EXPECT_EQ(Asked(), "a.com@0 a.com@0 ");
    EXPECT_EQ(log.CountOf("The family of a.com passes the bounds of one family"), 1U);
}

TEST_F(UrlEngine, MatchesChildrenAgainstTheNormalisedUrlParsedAgain) {
    known.Set({.key = "example.com", .categories = {1}, .children = {{"www", 80, "", {2}}}});
    Start("WebSecZeroLatencyMode=0");
    // Parsing drops one leading "www." from the URL, and parsing its normalised form drops the next.
    ExpectAnswers({{"www.www.example.com", "1,"}, {"http://www.www.www.example.com/x", "2,"}});
}

// A preloaded file gives each family a store of children, here an empty one. Unescaped three times, the host of this
// URL is "a%2e%2eb.x.com"; parsed again it holds "..", which fails.
TEST_F(UrlEngine, AFamilyWithAnEmptyStoreOfChildrenParsesTheNormalisedUrlAgain) {
    Start("WebSecZeroLatencyMode=2");
    const std::string path = link->folder.Path() + "preloaded.cache";
    std::ofstream(path) << "2,01.01.02,,,\n" << standin::Gzip("0 0 x.com 1 3, 86400\n");
    engine->LoadWebSecCache(path);
    EXPECT_EQ(Classify("http://y.x.com/"), "3,");
    EXPECT_THROW(Classify("http://a%2525252e%2525252eb.x.com/"), CLogicError);
}

TEST_F(UrlEngine, GlobalFamiliesAreNotCountedButWhereTheirRulesLeadIs) {
    for (const auto& [name, value] : {std::pair{"X-WebSec-GlobalFamilyEnabled", "1"},
                                      {"X-WebSec-GlobalFamilyPre", "pre"},
                                      {"X-WebSec-GlobalFamilyPost", "post"}}) {
        center.Service<standin::Login>().Set(name, value);
    }
    known.Set({.key = "pre", .categories = {1}, .rules = {{UrlPattern::kCategory, "^about:", {50}}}});
    known.Set({.key = "post", .categories = {1}, .rules = {{UrlPattern::kKey, "^(ads)\\.", {}, "adnet.com"}}});
    known.Set({.key = "adnet.com", .categories = {60}});
    known.Set({.key = "a.com", .categories = {3}});
    Start("WebSecZeroLatencyMode=0");
    ExpectAnswers({{"a.com", "3,"}, {"ads.x.com/y", "60,"}, {"about:..blank", "50,"}, {"ads.x.com/y", "60,"}});

    using S = CStatsCollector;
    EXPECT_THAT(Counted({&S::webSecCacheParentHits, &S::webSecCacheParentMisses, &S::webSecCacheSubParentHits,
                         &S::webSecCacheSubParentMisses, &S::webSecCatRulesHits, &S::webSecCatRulesMisses,
                         &S::webSecDBKeyRulesHits, &S::webSecDBKeyRulesMisses}),
                ElementsAre(0, 1, 1, 1, 1, 3, 2, 1));
    EXPECT_EQ(Asked(), "pre@0 post@0 a.com@0 adnet.com@0 ");
}

TEST_F(UrlEngine, InTheBackgroundAnExpiredFamilyAnswersAloneUntilItsLaterLimit) {
    known.Set({.key = "a.com", .categories = {1}, .children = {{"s", 80, "", {2}}}});
    Start("WebSecZeroLatencyMode=1");
    ASSERT_TRUE(Becomes("s.a.com", "2,"));

    known.Set({.key = "a.com", .categories = {3}, .children = {{"s", 80, "", {4}}}});
    kwb::Clock::Advance(61min);
    EXPECT_EQ(Classify("s.a.com"), "1,");
    ASSERT_TRUE(Becomes("s.a.com", "4,"));

    kwb::Clock::Advance(81min);
    EXPECT_EQ(Classify("s.a.com"), "0,");
    ASSERT_TRUE(Becomes("s.a.com", "4,"));
    EXPECT_EQ(Asked(), "a.com@0 a.com@1 a.com@1 ");
    EXPECT_EQ(link->stats.webSecGraceExpiredHits.Value(), 1);
}

TEST_F(UrlEngine, AnUnansweredQuestionIsPutAgainAfterThePendingTime) {
    known.Set({.key = "a.com", .categories = {1}});
    center.Script({.op = Op::ClassifyUrl, .cutOff = 3});
    Start("WebSecZeroLatencyMode=1");
    EXPECT_EQ(Classify("a.com"), "0,");
    ASSERT_TRUE(center.WaitFor(Op::ClassifyUrl));
    EXPECT_EQ(Classify("a.com"), "0,");
    EXPECT_EQ(link->stats.webSecCachePendingHits.Value(), 1);

    kwb::Clock::Advance(61s);
    EXPECT_TRUE(Becomes("a.com", "1,"));
    EXPECT_EQ(Asked(), "a.com@0 a.com@0 ");
}

TEST_F(UrlEngine, InTheBackgroundAWithdrawnFamilyAnswersUnknownWhileItIsAskedAgain) {
    known.Set({.key = "a.com", .categories = {1}, .children = {{"s", 80, "", {2}}}});
    Start("WebSecZeroLatencyMode=1");
    ASSERT_TRUE(Becomes("s.a.com", "2,"));
    Synchronize();

    known.Set({.key = "a.com", .categories = {3}});
    Withdraw("a.com", false);
    Synchronize();
    using S = CStatsCollector;
    const auto counted = [&] {
        return Counted({&S::webSecDeletedHits, &S::webSecCachePendingHits, &S::webSecCacheParentMisses,
                        &S::webSecCacheParentHits});
    };
    const std::vector before = counted();
    EXPECT_EQ(Classify("s.a.com"), "0,");
    std::vector added = counted();
    for (size_t i = 0; i < added.size(); ++i) added[i] -= before[i];
    EXPECT_THAT(added, ElementsAre(1, 1, 1, 0));

    ASSERT_TRUE(Becomes("s.a.com", "3,"));
    EXPECT_EQ(Asked(), "a.com@0 a.com@1 ");
}

TEST_F(UrlEngine, AFullQueueDropsTheQuestionAndTracesNoPassword) {
    Start("WebSecQueueSize=0");
    test::TraceReader trace;
    EXPECT_EQ(Classify("http://bob:secret@a.com/"), "0,");
    EXPECT_TRUE(trace.WaitFor("Queue is full. discard url: http://bob:******@a.com/"));
    EXPECT_EQ(link->stats.webSecTotalClassifyUrlErrors.Value(), 1);
}

TEST_F(UrlEngine, CorrectionsTakeEffectEvenWhenAskingAgainFails) {
    Start("WebSecZeroLatencyMode=0");
    for (const char* key : {"a.com", "b.com", "c.com"}) {
        known.Set({.key = key, .categories = {1}});
        Classify(key);
        known.Set({.key = key, .categories = {2}});
    }
    Synchronize();
    Withdraw("a.com", true);
    Synchronize();
    EXPECT_EQ(Asked(), "a.com@0 b.com@0 c.com@0 a.com@0 ");
    EXPECT_EQ(Classify("a.com") + Classify("b.com"), "2,1,");

    Withdraw("b.com", true);
    Withdraw("c.com", false);
    center.Script({.op = Op::ClassifyUrl, .opStatus = 1});
    EXPECT_THROW(Synchronize(), CException);
    EXPECT_EQ(Classify("c.com"), "2,");
    EXPECT_THROW(Classify("b.com", /*hasContext=*/true), CGeneralError);
    EXPECT_EQ(Classify("b.com"), "2,");
}

TEST_F(UrlEngine, ALoadedFileResumesTheCorrectionsWhereItWasSaved) {
    Start("WebSecZeroLatencyMode=0");
    known.Set({.key = "a.com", .categories = {1}});
    Classify("a.com");
    Synchronize();
    const std::string path = link->folder.Path() + "urls.cache";
    engine->SaveWebSecCache(path, std::nullopt);

    known.Set({.key = "a.com", .categories = {2}});
    Withdraw("a.com", false);
    Synchronize();
    engine->LoadWebSecCache(path);
    EXPECT_EQ(Classify("a.com"), "1,");
    Synchronize();
    EXPECT_EQ(Classify("a.com"), "2,");
}

// Each numbered key leads to the next, and "self.com" to itself.
void SetEndlessChain(standin::UrlCategories& known) {
    for (uint16_t i = 0; i < 20; ++i) {
        known.Set({.key = std::to_string(i) + ".com",
                   .categories = {static_cast<uint16_t>(100 + i)},
                   .rules = {{UrlPattern::kKey, "(.)", {}, std::to_string(i + 1) + ".com"}}});
    }
    known.Set({.key = "self.com", .categories = {7}, .rules = {{UrlPattern::kKey, "(self.com)", {}, "$1"}}});
}

TEST_F(UrlEngine, FollowsFourRulesAtMostWhileWaiting) {
    SetEndlessChain(known);
    Start("WebSecZeroLatencyMode=0;WebSecCacheMaxMemory=0");
    EXPECT_EQ(Classify("0.com"), "104,");
    EXPECT_EQ(Classify("self.com", /*hasContext=*/true), "7,");
}

TEST_F(UrlEngine, FetchesAheadAlongFourRulesAtMostInTheBackground) {
    SetEndlessChain(known);
    Start("WebSecZeroLatencyMode=1");
    Classify("0.com");
    ASSERT_TRUE(center.WaitFor(Op::ClassifyUrl, 5));
    EXPECT_TRUE(Becomes("0.com", "104,"));
    EXPECT_TRUE(Becomes("self.com", "7,"));
    EXPECT_EQ(Asked(), "0.com@0 1.com@0 2.com@0 3.com@0 4.com@0 self.com@0 ");
    EXPECT_EQ(center.Requests(Op::ClassifyUrl)[4].ticket, (*link)->GetTicket());
}

TEST_F(UrlEngine, InParserModeAnUnknownFamilyKeepsTheOuterCategories) {
    known.Set({.key = "a.com", .categories = {1, 2}, .rules = {{UrlPattern::kKey, "to=(.*)", {}, "$1"}}});
    Start("WebSecZeroLatencyMode=0;WebSecParserMode=1");
    EXPECT_EQ(Classify("b.com"), "0,");
    EXPECT_EQ(Classify("a.com/?to=b.com"), "1,2,");
    EXPECT_EQ(Classify("b.com"), "1,2,");
}

class UrlEngineInEitherParserMode : public UrlEngine, public testing::WithParamInterface<bool> {};

TEST_P(UrlEngineInEitherParserMode, UntilTheCenterAnswersAFamilyThatARuleLeadsToGivesTheOuterCategories) {
    known.Set({.key = "a.com", .categories = {1, 2}, .rules = {{UrlPattern::kKey, "to=(.*)", {}, "$1"}}});
    known.Set({.key = "b.com", .categories = {5}});
    Start("WebSecZeroLatencyMode=1;WebSecParserMode=" + std::to_string(GetParam()));
    ASSERT_TRUE(Becomes("a.com", "1,2,"));

    center.Script({.op = Op::ClassifyUrl, .times = standin::Fault::kAlways, .delay = standin::Fault::kNever});
    EXPECT_EQ(Classify("a.com/?to=b.com"), "1,2,");
    EXPECT_EQ(Classify("a.com/?to=b.com"), "1,2,");
    EXPECT_EQ(Classify("b.com"), GetParam() ? "1,2," : "0,");
    EXPECT_EQ(link->stats.webSecCacheSubParentMisses.Value(), 1);
}

INSTANTIATE_TEST_SUITE_P(UrlEngine, UrlEngineInEitherParserMode, testing::Bool());

class BusyUrlEngine : public UrlEngine, public testing::WithParamInterface<int> {};

TEST_P(BusyUrlEngine, AnswersDuringUpdatesCorrectionsEvictionsSavesAndLoads) {
    constexpr int kSites = 12;
    const auto site = [](int i) { return std::to_string(i % kSites) + ".com"; };
    for (int i = 0; i < kSites; ++i) {
        known.Set({.key = site(i),
                   .categories = {1},
                   .children = {{"s", 80, "", {1}, UrlChange::Replace}},
                   .rules = {{UrlPattern::kKey, "to=(.*)", {}, "$1", UrlChange::Replace}},
                   .isUpdate = i % 2 == 0});
    }
    Start(
        "WebSecParserMode=1;WebSecMaxThreads=3;AsyncQueueSizeLimit=1000000;WebSecCacheMaxEntries=10;"
        "WebSecZeroLatencyMode=" +
        std::to_string(GetParam()));

    std::vector<std::jthread> hosts;
    for (int first = 0; first < 3; ++first) {
        hosts.emplace_back([&, first](const std::stop_token& stop) {
            for (int i = first; !stop.stop_requested(); ++i) {
                const std::string url = "s." + site(i / 8) + (i % 3 == 0 ? "/?to=unknown.com" : "/");
                ASSERT_THAT(Classify(url), testing::AnyOf("0,", "1,"));
                std::this_thread::sleep_for(300us);
            }
        });
    }
    const std::string path = link->folder.Path() + "urls.cache";
    for (int round = 0; round < 15; ++round) {
        Withdraw(site(round).c_str(), round % 2 == 0);
        Synchronize();
        engine->SaveWebSecCache(path, std::nullopt);
        engine->LoadWebSecCache(path);
        kwb::Clock::Advance(20min);
    }
    hosts.clear();
    EXPECT_LE(link->stats.webSecCacheSize.Value(), 10);
}

INSTANTIATE_TEST_SUITE_P(ZeroLatencyMode, BusyUrlEngine, testing::Values(0, 1));

}  // namespace
}  // namespace VORNSDK
