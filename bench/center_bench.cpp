#include <benchmark/benchmark.h>

#include <string>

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

}  // namespace
