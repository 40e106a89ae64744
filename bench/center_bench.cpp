#include <benchmark/benchmark.h>

#include <string>

#include "rules/store/family_traits.hpp"
#include "rules/store/rule_fetcher.hpp"
#include "tests/support/reply_footprint.hpp"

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
                benchmark::DoNotOptimize(VORNSDK::RuleFetcher(VORNSDK::kFixedFamily, session).GetRuleSetList());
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

}  // namespace
