#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <string>

#include "bench/support/ratio.hpp"
#include "rules/store/family_traits.hpp"
#include "rules/store/rule_fetcher.hpp"
#include "standins/center/url_categories.hpp"
#include "tests/support/reply_footprint.hpp"
#include "tests/url/records.hpp"
#include "url/cache/cache_exception.hpp"
#include "url/cache/websec_cache.hpp"
#include "url/engine/classify_reply.hpp"
#include "wire/protocol_stream.hpp"

namespace {

constexpr size_t kReplyMegabytes = 64;

// Target: an answer adds its own size once, with either transport.
void LargeReply(benchmark::State& state, const char* transport) {
    for (auto _ : state) {
        state.counters["added_MB"] = test::ReplyFootprintMegabytes(
            std::string(kReplyMegabytes << 20, 'r'), transport, [](VORNSDK::CSession& session) {
                // Its answer is not read, only received.
                session.ReportFalseMessage("x", VORNSDK::FalseMessageKind::FalseNegative, 0);
            });
    }
    state.counters["reply_MB"] = kReplyMegabytes;
}
BENCHMARK_CAPTURE(LargeReply, libcurl, "UseLibcurl=1")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LargeReply, own_client, "UseLibcurl=0")->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr size_t kShortItemMegabytes = 24;

// Target: an answer of short items adds at most twice its size and 16 MB, as one of the same size in one piece does.
void ShortItems(benchmark::State& state, bool list) {
    constexpr size_t kBytes = kShortItemMegabytes << 20;
    const std::string answer =
        list ? test::EmptyEntryListAnswer(kBytes) : test::ShortItemDeltaAnswer(kBytes / 3, false);
    for (auto _ : state) {
        state.counters["added_MB"] = test::ReplyFootprintMegabytes(answer, "", [&](VORNSDK::CSession& session) {
            if (list) {
                VORNSDK::FetchMemory memory;
                benchmark::DoNotOptimize(VORNSDK::RuleFetcher(VORNSDK::kFixedFamily, session, memory).GetRuleSetList());
            } else {
                size_t kinds = 0;
                for (const VORNSDK::CClassKey& item : session.GetAntiSpamCacheDelta("").items) kinds += item.kind;
                benchmark::DoNotOptimize(kinds);
            }
        });
    }
    state.counters["reply_MB"] = kShortItemMegabytes;
}
BENCHMARK_CAPTURE(ShortItems, rule_set_list, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShortItems, cache_delta, false)->Iterations(1)->Unit(benchmark::kMillisecond);

// An answer to a rule-set list request of about `bytes` bytes, whose entries all name one set.
std::string OneSetListAnswer(size_t bytes) {
    constexpr std::string_view kEntry = "k\\,1,";
    std::string keys;
    keys.reserve(bytes);
    while (keys.size() + kEntry.size() <= bytes) keys += kEntry;
    return test::OperationAnswer([&](standin::Writer& out) { out.Text32("status: ok\r\nkeys: " + keys + "\r\n"); });
}

double SecondsToList(const std::string& answer) {
    double seconds = 0;
    test::ReplyFootprintMegabytes(answer, "", [&](VORNSDK::CSession& session) {
        VORNSDK::FetchMemory memory;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(VORNSDK::RuleFetcher(VORNSDK::kFixedFamily, session, memory).GetRuleSetList());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    return seconds;
}

// Target: a list of empty entries, each refused for its name, costs about what a list as long costs whose entries all
// name one set; "x_one_set" is the first as a multiple of the second.
void RefusedEntries(benchmark::State& state) {
    constexpr size_t kBytes = kShortItemMegabytes << 20;
    const std::string empty = test::EmptyEntryListAnswer(kBytes);
    const std::string oneSet = OneSetListAnswer(kBytes);
    bench::ReportRatio(
        state, "x_one_set", [&] { return SecondsToList(empty); }, [&] { return SecondsToList(oneSet); });
}
BENCHMARK(RefusedEntries)->Iterations(1)->Unit(benchmark::kMillisecond);

// With the default cache, a parent keyed example.com is charged 127 bytes with its list of children, and each of
// these children 59: 286,717 of them are the most that fit its budget of 16,916,480 bytes.
constexpr size_t kMostKeptShortChildren = (16916480 - 127) / 59;

// Target: a family adds at most twice the size of its answer and 16 MB; one too large for the cache, or, in a cache of
// only an entry limit and for an update, too large for kMaxFamilySize, is refused as it is read, and adds hardly more
// than its answer. The children of one that is kept take about what the answer spends on them.
void Family(benchmark::State& state, std::string (*makeAnswer)(), const char* config) {
    const std::string answer = makeAnswer();
    for (auto _ : state) {
        size_t kept = 0;
        state.counters["added_MB"] = test::ReplyFootprintMegabytes(answer, config, [&](VORNSDK::CSession& session) {
            VORNSDK::CStatsCollector stats;
            VORNSDK::CWebSecCache cache(session.GetSettings()->Config().webSec.cache, stats);
            VORNSDK::ClassifyUrlReply reply(cache.FamilyBudget());
            session.Exchange(VORNSDK::BodilessRequestOP(VORNSDK::OpCode::ClassifyUrl), &reply);
            try {
                const VORNSDK::ParentRef parent = cache.Insert(reply.Take());
                kept = parent->GetChildCount() + parent->GetRuleCount();
            } catch (const VORNSDK::CWebSecCacheException&) {
            }
        });
        state.counters["members_kept"] = static_cast<double>(kept);
    }
    state.counters["reply_MB"] = static_cast<double>(answer.size()) / (1 << 20);
}

constexpr size_t kShortMembers = (kShortItemMegabytes << 20) / 12;
constexpr char kEntryLimitOnly[] = "WebSecCacheMaxEntries=1000";

BENCHMARK_CAPTURE(
    Family, too_large, [] { return test::ShortChildFamilyAnswer(kShortMembers); }, "")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    Family, largest_kept, [] { return test::ShortChildFamilyAnswer(kMostKeptShortChildren); }, "")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    Family, entry_limit_only, [] { return test::ShortChildFamilyAnswer(kShortMembers); }, kEntryLimitOnly)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    Family, update, [] { return test::FamilyAnswer(false, "example.com", kShortMembers, 0); }, "")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Its time is that of reading the answer, not of copying the key into each child.
BENCHMARK_CAPTURE(
    Family, long_key, [] { return test::FamilyAnswer(true, std::string(60000, 'k'), kShortMembers / 8, 0); }, "")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// A million children, which a budget of 112 MB keeps.
BENCHMARK_CAPTURE(
    Family, large_budget, [] { return test::ShortChildFamilyAnswer(kShortMembers / 2); }, "WebSecCacheMaxMemory=2000")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    Family, short_rules, [] { return test::FamilyAnswer(true, "example.com", 0, kShortMembers); }, "")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// The most rules that a family may carry, each of a pattern compiled to some 60 KB: the family is refused once what
// they take passes the cache's budget, or kMaxFamilySize in a cache of only an entry limit.
BENCHMARK_CAPTURE(
    Family, copied_rules,
    [] { return test::FamilyAnswer(true, "example.com", 0, VORNSDK::kMaxFamilyRules, test::CopiedPattern()); }, "")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    Family, copied_rules_entry_limit_only,
    [] { return test::FamilyAnswer(true, "example.com", 0, VORNSDK::kMaxFamilyRules, test::CopiedPattern()); },
    kEntryLimitOnly)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

constexpr int kLookupChildren = 200'000;
constexpr uint64_t kLookupBudget = uint64_t{1} << 30;  // As a cache of 1 GiB would read it.

// A family as the Center sends it, with children of many sub-domains, paths and ports, and URLs below each.
struct LargeFamily {
    LargeFamily() {
        standin::UrlFamily family{.key = "example.com"};
        for (int i = 0; i < kLookupChildren; ++i) {
            const std::string sub = "s" + std::to_string(i % 5000);
            const std::string path = i % 3 == 0 ? "" : "/p" + std::to_string(i / 5000);
            family.children.push_back({sub, static_cast<uint16_t>(i % 7 == 0 ? 8080 : 80), path, {1}});
            const std::string port = i % 7 == 0 ? ":8080" : "";
            urls.emplace_back(sub + ".example.com" + port + path + "/page.html", suffixes);
        }
        VORNSDK::CProtocolStream stream(family.Encode());
        parent = VORNSDK::ReadCenterRecord(stream, kLookupBudget).content.parent;
    }

    const VORNSDK::CEffectiveTldService suffixes{"com\n"};
    std::deque<VORNSDK::CWebSecUrlParser> urls;
    VORNSDK::ParentRef parent;
};

// Target: no slower than a family of a node per child was.
void FamilyLookup(benchmark::State& state) {
    static const LargeFamily family;
    const VORNSDK::UrlDisassembly ladder[] = {{99, 99}, {99, 0}, {0, 1}, {0, 0}};
    size_t next = 0;
    benchmark::IterationCount found = 0;
    for (auto _ : state) {
        const auto match = family.parent->Children()->FindChild(family.urls[next++ % kLookupChildren], ladder);
        found += match && !match->child->GetCategories().empty();
    }
    if (found != state.iterations()) state.SkipWithError("a URL found no child");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FamilyLookup);

}  // namespace
