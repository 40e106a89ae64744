#include "api/guard.hpp"
#include "vornsdk/main.hpp"

using namespace VORNSDK;

namespace {

int32_t CounterOrZero(ZSDKWebSecStats* stats, const char* name) {
    int32_t value = 0;
    ZSDKMain_GetCounterInt(reinterpret_cast<ZSDKMain*>(stats), name, &value);
    return value;
}

}  // namespace

int32_t ZSDKMain_GetCounterInt(ZSDKMain* engine, const char* name, int32_t* value) {
    return GuardFlag([&] { return Unwrap(engine).GetCounterInt(name, *value); });
}

void ZSDKMain_ReportStatisticCounters(ZSDKMain* engine) {
    GuardStatus([&] { Unwrap(engine).ReportStatisticCounters(); });
}

void ZSDKMain_AddMib(ZSDKMain* engine, void* root) {
    GuardStatus([&] { Unwrap(engine).AddMib(static_cast<CSnmpRootNode*>(root)); });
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
