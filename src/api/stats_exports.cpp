#include "api/guard.hpp"
#include "core/host_text.hpp"
#include "engine/main_impl.hpp"

using namespace VORNSDK;

namespace {

template <class Handle>
StatsService& Statistics(Handle* engine) {
    return Unwrap(engine).AllServices().statistics;
}

int32_t CounterOrZero(ZSDKWebSecStats* stats, std::string_view name) {
    return Guard<int32_t>(0, [&] { return Statistics(stats).GetCounterInt(name).value_or(0); });
}

}  // namespace

int32_t ZSDKMain_GetCounterInt(ZSDKMain* engine, const char* name, int32_t* value) {
    return GuardFlag([&] {
        const std::optional<int32_t> found = Statistics(engine).GetCounterInt(HostText(name));
        if (found) *value = *found;
        return found.has_value();
    });
}

void ZSDKMain_ReportStatisticCounters(ZSDKMain* engine) {
    GuardStatus([&] { Statistics(engine).ReportStatisticCounters(); });
}

void ZSDKMain_AddMib(ZSDKMain* engine, void* root) {
    GuardStatus([&] { Statistics(engine).AddMib(static_cast<CSnmpRootNode*>(root)); });
}

ZSDKWebSecStats* ZSDKMain_GetWebSecStats(ZSDKMain* engine) { return reinterpret_cast<ZSDKWebSecStats*>(engine); }

int32_t ZSDKWebSecStats_GetCacheSize(ZSDKWebSecStats* stats) { return CounterOrZero(stats, "WebSecCacheSize"); }

int32_t ZSDKWebSecStats_GetTotalClassifyUrlRequests(ZSDKWebSecStats* stats) {
    return CounterOrZero(stats, "WebSecTotalClassifyUrlRequests");
}

int32_t ZSDKWebSecStats_GetTotalClassifyUrlCenterRequests(ZSDKWebSecStats* stats) {
    return CounterOrZero(stats, "WebSecTotalClassifyUrlCenterRequests");
}

int32_t ZSDKWebSecStats_GetCenterRequestsQueueSize(ZSDKWebSecStats* stats) {
    return CounterOrZero(stats, "WebSecCenterRequestsQueueSize");
}

int32_t ZSDKWebSecStats_GetCacheTotalHits(ZSDKWebSecStats* stats) {
    return CounterOrZero(stats, "WebSecCacheTotalHits");
}

int32_t ZSDKWebSecStats_GetCacheTotalMisses(ZSDKWebSecStats* stats) {
    return CounterOrZero(stats, "WebSecCacheTotalMisses");
}

int32_t ZSDKWebSecStats_Close(ZSDKWebSecStats*) { return 0; }
