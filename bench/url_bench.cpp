#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/support/yardstick.hpp"
#include "kwb/platform/temp_folder.hpp"
#include "standins/center/center.hpp"
#include "standins/common/gzip.hpp"
#include "tests/e2e/support/host.hpp"

namespace {

constexpr int kSites = 100'000;
constexpr size_t kYardstickBytes = 2000;

// An engine in its default mode, whose cache knows every site. One in ten has children and a rule.
class WarmEngine {
public:
    WarmEngine() {
        std::string lines;
        for (int i = 0; i < kSites; ++i) {
            const std::string site = "site" + std::to_string(i) + (i % 4 == 0 ? ".co.uk" : ".com");
            urls.push_back("http://www." + site + "/news/2024/story.html?id=" + std::to_string(i));
            // Site 3 gets the single line "0 0 site3.com 2 3,7, 86400". Site 10 gets four: its
            // own, two children and a rule.
            lines += i % 10 != 0 ? "0 0 " + site + " 2 3,7, 86400\n"
                                 : "1 2 " + site + " 1 3, 86400\n" + site + "/news 1 10,\nshop." + site +
                                       " 1 11,\n1 1 20, \\.exe$\n";
        }
        // The default seed gives the same order in every run, and one unlike the order in which
        // the sites were loaded.
        std::shuffle(urls.begin(), urls.end(), std::mt19937());

        const std::string path = kwb::GetTempPathString() + "bench_urls_" + std::to_string(center_.Port());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the engine loads it.
        std::ofstream(path) << "2,01.01.02,,,\n" << standin::Gzip(lines);
        const bool ready =
            engine && ZSDKMain_Authenticate(engine) == 0 && ZSDKMain_LoadWebSecCache(engine, path.c_str()) == 0;
        std::filesystem::remove(path);
        if (!ready) throw std::runtime_error(test::Take(ZSDKException_GetErrorDescription()));
        // The default cache holds every one of them, rules included, as its budget charges them.
        const int32_t kept = ZSDKWebSecStats_GetCacheSize(ZSDKMain_GetWebSecStats(engine));
        // A site counts once together with its children: 100,000 in all, not 120,000.
        if (kept != kSites) {
            throw std::runtime_error("the cache kept " + std::to_string(kept) + " of " + std::to_string(kSites) +
                                     " families");
        }
    }

private:
    // Must stay declared before `engine`, whose configuration comes from it: members are built in
    // this order and destroyed in reverse, so the center outlives the engine.
    const standin::Center center_;

public:
    const test::Engine engine{ZSDKMain_Create((center_.Config() + ";BackgroundConnection=0").c_str())};
    std::vector<std::string> urls;
};

// Targets: at most the yardstick's time for 2,000 bytes, and 8 threads at 3 times the rate of one or more.
void ClassifyCachedUrl(benchmark::State& state) {
    // Built by the first thread to arrive while the others wait, and shared by the later runs too.
    // This happens before the timed loop.
    static const WarmEngine warm;
    ZSDKWebSecStats* const stats = ZSDKMain_GetWebSecStats(warm.engine);
    // Spreads the threads evenly over the list: 8 threads start 12,500 URLs apart, and the index
    // wraps at the end.
    size_t next = state.thread_index() * (kSites / state.threads());
    for (auto _ : state) {
        const test::UrlCat result(ZSDKMain_ClassifyUrl(warm.engine, warm.urls[next++ % kSites].c_str()));
        if (!result) state.SkipWithError("a URL was refused");
    }
    if (ZSDKWebSecStats_GetCacheTotalMisses(stats) != 0) state.SkipWithError("a URL was not in the cache");
    state.SetItemsProcessed(state.iterations());
    // The library adds up the counters of all threads, so the column would not show the cost of
    // one URL with 8 of them.
    if (state.threads() == 1) bench::ReportAgainstYardstick(state, kYardstickBytes);
}
BENCHMARK(ClassifyCachedUrl)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
