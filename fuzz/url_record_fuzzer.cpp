#include "fuzz/fuzz_target.hpp"
#include "url/cache/cache_exception.hpp"
#include "url/cache/websec_cache.hpp"
#include "url/model/url_cat.hpp"
#include "wire/protocol_stream.hpp"
#include "wire/reqio_exception.hpp"

using namespace VORNSDK;

namespace {

void LookUp(const ParentRef& family) {
    static const CEffectiveTldService suffixes("com\n");
    static const CWebSecUrlParser url("s.a.com/x/y?to=b.com", suffixes);
    static const WebSecExSettings settings{.disassemblies = {{99, 99}, {99, 0}, {0, 1}, {0, 0}},
                                           .categoryMap = {{1, {32767}}, {2, {3, 4}}}};
    if (family->Children()) family->Children()->FindChild(url, settings.disassemblies);
    if (family->Rules()) family->Rules()->ExecuteLongestMatch(UrlRuleType::DBKey, url.GetNormalizedUrl());
    CUrlCat::FromRecord({.record = family}, settings);
}

}  // namespace

// One answer of the Center after another, into a cache that is soon full.
void Fuzz(std::string_view input) {
    static CStatsCollector stats;
    CWebSecCache cache({.maxEntries = 3, .maxMemory = 1500, .popSize = 1}, stats);
    CProtocolStream stream{std::string(input)};
    try {
        while (true) LookUp(cache.Insert(ReadCenterRecord(stream)));
    } catch (const reqio_exception&) {
    } catch (const CWebSecCacheException&) {
    }
}
