#include <malloc.h>

#include <ctime>

#include "bench/support/yardstick.hpp"
#include "tests/support/resident_memory.hpp"
#include "tests/url/records.hpp"
#include "url/custom/custom_cache.hpp"
#include "url/custom/list_editor.hpp"
#include "url/key/tld_provider.hpp"

using namespace VORNSDK;

namespace {

constexpr size_t kFewLines = 10'000;
constexpr size_t kManyLines = 100'000;

struct AnyId final : ICategoryValidator {
    bool IsValid(CategoryId, ListSide) const override { return true; }
};

const CEffectiveTldService& Tlds() {
    static const auto service = CWebSecTldServiceProvider::Instance().GetService();
    return *service;
}

std::string UrlNumber(size_t number) { return "shop.site" + std::to_string(number) + ".com/offers"; }

// URLs, and so many of each hundred lines expressions, which all go into one list.
std::vector<std::string> MakeLines(size_t count, size_t percentExpressions) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i) {
        const bool isExpression = i % 100 < percentExpressions;
        lines.push_back((isExpression ? "iep\t^/ad" + std::to_string(i) + "/" : "i\t" + UrlNumber(i)) + "\t5,7");
    }
    return lines;
}

kwb::CRefCount<CustomUrlMap> Load(const std::vector<std::string>& lines) {
    const auto map = kwb::MakeRef<CustomUrlMap>(kManyLines);
    const AnyId validator;
    ListEditor editor(*map, {validator, ListSide::Local}, Tlds());
    for (const std::string& line : lines) editor.ProcessUrlLine(line);
    return map;
}

// The mean of so many loads. All their maps stay, so that a small one cannot profit from recycled memory.
double TicksToLoad(const std::vector<std::string>& lines, size_t loads) {
    std::vector<kwb::CRefCount<CustomUrlMap>> maps;
    const std::clock_t start = std::clock();
    while (maps.size() < loads) maps.push_back(Load(lines));
    return static_cast<double>(std::clock() - start) / static_cast<double>(loads);
}

// "x_10k" is what 100,000 lines cost as a multiple of 10,000. It should stay below 15.
void LoadCustomLists(benchmark::State& state) {
    const auto few = MakeLines(kFewLines, state.range(0));
    const auto many = MakeLines(kManyLines, state.range(0));
    double fewTicks = 0;
    double manyTicks = 0;
    for (auto _ : state) {
        fewTicks += TicksToLoad(few, kManyLines / kFewLines);
        manyTicks += TicksToLoad(many, 1);
    }
    state.counters["x_10k"] = manyTicks / fewTicks;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(2 * kManyLines));
}
BENCHMARK(LoadCustomLists)
    ->ArgName("percent_expressions")
    ->Arg(0)
    ->Arg(50)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

std::string NumberList(size_t count, size_t repeats) {
    std::string list;
    for (size_t repeat = 0; repeat < repeats; ++repeat) {
        for (size_t id = 1; id <= count; ++id) list += std::to_string(id) + ',';
    }
    list.pop_back();
    return list;
}

// A delete line that names every one of 64,000 held numbers twice, beside the insert line of the same size that
// gave them. "x_insert" is what the delete costs as a multiple of the insert, and should stay below 5.
void DeleteManyNumbers(benchmark::State& state) {
    constexpr size_t kHeld = 64'000;
    const std::string insert = "i\t" + UrlNumber(1) + "\t" + NumberList(kHeld, 2);
    const std::string erase = "d\t" + UrlNumber(1) + "\t" + NumberList(kHeld, 2);
    double insertTicks = 0;
    double deleteTicks = 0;
    for (auto _ : state) {
        const auto map = kwb::MakeRef<CustomUrlMap>(kManyLines);
        const AnyId validator;
        ListEditor editor(*map, {validator, ListSide::Local}, Tlds());
        const std::clock_t start = std::clock();
        editor.ProcessUrlLine(insert);
        const std::clock_t inserted = std::clock();
        editor.ProcessUrlLine(erase);
        insertTicks += static_cast<double>(inserted - start);
        deleteTicks += static_cast<double>(std::clock() - inserted);
    }
    state.counters["x_insert"] = deleteTicks / insertTicks;
}
BENCHMARK(DeleteManyNumbers)->Iterations(5)->Unit(benchmark::kMillisecond);

double TicksToProcess(const std::vector<std::string>& lines) {
    const auto map = kwb::MakeRef<CustomUrlMap>(kManyLines);
    const AnyId validator;
    ListEditor editor(*map, {validator, ListSide::Local}, Tlds());
    const std::clock_t start = std::clock();
    for (const std::string& line : lines) editor.ProcessUrlLine(line);
    return static_cast<double>(std::clock() - start);
}

// 64,000 lines that each add one number to the same URL, coming down, and then as many that each take one away,
// beside as many lines for as many URLs. "x_many_urls" is what the first cost as a multiple of the second. Each line
// still reads the numbers that its URL holds, of which there are at most 65,535; sorting them again for each line took
// a hundred times as long.
void LinesForOneUrl(benchmark::State& state) {
    constexpr size_t kLines = 64'000;
    std::vector<std::string> oneUrl;
    std::vector<std::string> manyUrls;
    for (const char* command : {"i\t", "d\t"}) {
        for (size_t line = 0; line < kLines; ++line) {
            const std::string number = "\t" + std::to_string(kLines - line);
            oneUrl.push_back(command + UrlNumber(1) + number);
            manyUrls.push_back(command + UrlNumber(line) + number);
        }
    }
    double oneTicks = 0;
    double manyTicks = 0;
    for (auto _ : state) {
        oneTicks += TicksToProcess(oneUrl);
        manyTicks += TicksToProcess(manyUrls);
    }
    state.counters["x_many_urls"] = oneTicks / manyTicks;
}
BENCHMARK(LinesForOneUrl)->Iterations(1)->Unit(benchmark::kMillisecond);

// A list of host expressions of 520 bytes, each of its own and compiled to about 60 kB, near the most that a pattern
// of its size takes: "kept" is how many of them the list keeps before it is read no further, and "added_MB" what they
// add to the process. A list may spend 64 MiB and 16 KiB for each expression, so some 1,500 of them fit.
void CopiedHostExpressions(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i)
        lines.push_back("ieh\t" + test::CopiedPattern() + "x" + std::to_string(i) + "\t5");
    size_t listBytes = 0;
    for (const std::string& line : lines) listBytes += line.size() + 1;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = test::ResidentMegabytes();
        const auto map = kwb::MakeRef<CustomUrlMap>(kManyLines);
        const AnyId validator;
        ListEditor editor(*map, {validator, ListSide::Local}, Tlds());
        editor.StartList();
        size_t kept = 0;
        try {
            for (const std::string& line : lines) {
                if (editor.ProcessUrlLine(line)) return state.SkipWithError("an expression was refused");
                ++kept;
            }
        } catch (const ListTooLarge&) {
        }
        state.counters["kept"] = static_cast<double>(kept);
        state.counters["added_MB"] = test::ResidentMegabytes() - before;
    }
    state.counters["list_KB"] = static_cast<double>(listBytes) / 1000;
}
BENCHMARK(CopiedHostExpressions)->Arg(1'100)->Arg(2'000)->Iterations(1)->Unit(benchmark::kMillisecond);

void CustomLookup(benchmark::State& state) {
    CStatsCollector stats;
    CWebSecCustomCache cache({}, stats);
    cache.SetMap(Load(MakeLines(kManyLines, 0)));
    std::vector<std::string> urls;
    for (size_t i = 0; i < kManyLines; i += 97) urls.push_back("http://" + UrlNumber(i) + "/today?page=2");

    size_t next = 0;
    for (auto _ : state) benchmark::DoNotOptimize(cache.Lookup(urls[next++ % urls.size()], Tlds()));
    bench::ReportAgainstYardstick(state, urls.back().size());
}
BENCHMARK(CustomLookup);

}  // namespace
