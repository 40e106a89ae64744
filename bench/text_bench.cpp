#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <set>

#include "bench/support/corpus.hpp"
#include "bench/support/yardstick.hpp"
#include "kwb/base/ascii.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/net/url_parser.hpp"
#include "kwb/platform/temp_folder.hpp"
#include "kwb/platform/unique_fd.hpp"
#include "kwb/text/fgrep.hpp"
#include "kwb/text/ini_file.hpp"
#include "kwb/text/pcre.hpp"
#include "tests/support/resident_memory.hpp"

namespace {

constexpr size_t kChunkSize = 4096;

// Phrases of 6 to 24 bytes out of the mail itself, so that the search keeps meeting their beginnings. As with real
// rules, few occur whole: nine in ten get another last letter.
std::string MakePatterns(size_t count) {
    std::mt19937 random(1);
    std::set<std::string> patterns;
    while (patterns.size() < count) {
        const std::string& message = bench::Corpus()[random() % bench::Corpus().size()];
        const size_t wordStart = message.find(' ', random() % (message.size() + 1)) + 1;
        std::string phrase = message.substr(wordStart, 6 + random() % 19);
        if (phrase.size() < 6 || kwb::Contains(phrase, '\n') || kwb::Contains(phrase, "  ")) continue;
        if (random() % 10 != 0) phrase.back() = static_cast<char>('a' + random() % 26);
        patterns.insert(phrase);
    }

    std::string text;
    for (const std::string& pattern : patterns) text += pattern + '\n';
    return text;
}

struct MatchCounter : kwb::CFgrep {
    using CFgrep::CFgrep;
    void OnMatch(uint32_t, size_t, size_t) override { ++matches; }

    size_t matches = 0;
};

void FixedStringSearch(benchmark::State& state) {
    kwb::CFgrepCompiler compiler;
    compiler.Compile(MakePatterns(state.range(0)));
    MatchCounter counter(compiler);
    for (auto _ : state) {
        for (const std::string_view message : bench::Corpus()) {
            for (size_t i = 0; i < message.size(); i += kChunkSize) counter.Search(message.substr(i, kChunkSize));
        }
    }
    state.counters["matches"] = benchmark::Counter(counter.matches, benchmark::Counter::kAvgIterations);
    bench::ReportAgainstYardstick(state, bench::CorpusBytes());
}
BENCHMARK(FixedStringSearch)->Arg(100)->Arg(10'000)->Unit(benchmark::kMillisecond);

void FixedStringCompile(benchmark::State& state) {
    const std::string patterns = MakePatterns(state.range(0));
    for (auto _ : state) kwb::CFgrepCompiler().Compile(patterns);
}
BENCHMARK(FixedStringCompile)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A body rule of one group and 50 or 200 optional ones, repeated, on a line of 4,000 bytes: a line of prose, or one of
// the first letter alone, on which the compiled code runs out of stack and the interpreter then gives up soon after.
// The letters cost one to two milliseconds (x_md5 100 to 200), two or three times the compiled code alone; an
// unbounded interpreter took 16 seconds with 50 groups and minutes with 200.
void RegexRepeatedOptionalGroups(benchmark::State& state) {
    std::string pattern = "(?:(a)";
    for (int64_t i = 0; i < state.range(0); ++i) pattern += "(b)?";
    const kwb::CPCRE rule(pattern + ")*[cd]");
    std::string line;
    while (line.size() < 4'000) line += state.range(1) ? "a" : "a quick brown fox jumps over the lazy dog. ";
    line.resize(4'000);
    for (auto _ : state) benchmark::DoNotOptimize(rule.Match(line));
    bench::ReportAgainstYardstick(state, line.size());
}
BENCHMARK(RegexRepeatedOptionalGroups)->ArgNames({"optional_groups", "letters_only"})->ArgsProduct({{50, 200}, {0, 1}});

// Target: a pattern takes, its machine code included, at most 1 MiB, and one that would take more is refused; everyday
// "within N words" rules take a few hundred kB at most. "kB_each" is what each of a thousand copies adds to the
// resident memory.
void RegexMemory(benchmark::State& state, const char* pattern) {
    constexpr int kCopies = 1'000;
    for (auto _ : state) {
        std::vector<kwb::CRefCount<kwb::CPCRE>> compiled;
        const double before = test::ResidentMegabytes();
        for (int i = 0; i < kCopies; ++i) {
            try {
                compiled.push_back(kwb::MakeRef<kwb::CPCRE>(pattern));
            } catch (const kwb::CPCREException&) {
            }
        }
        state.counters["kB_each"] = (test::ResidentMegabytes() - before) * 1024 / kCopies;
        state.counters["compiled"] = static_cast<double>(compiled.size());
    }
}
BENCHMARK_CAPTURE(RegexMemory, ordinary, "(?i)cheap\\s+(?:pills|meds)")->Iterations(1);
BENCHMARK_CAPTURE(RegexMemory, group_repeated_400_times, "(?:ab){400}")->Iterations(1);
BENCHMARK_CAPTURE(RegexMemory, group_repeated_5000_times, "(?:ab){5000}")->Iterations(1);
BENCHMARK_CAPTURE(RegexMemory, within_500_words, "(?:\\w+\\W+){0,500}unsubscribe")->Iterations(1);

// Target: a set of long strings that share little takes under 16 bytes for each of their bytes, as it is built and
// after. Nearly every byte of such strings is a state of its own: the worst shape.
void FixedStringMemory(benchmark::State& state) {
    constexpr size_t kMegabytes = 16;
    std::mt19937 random(7);
    std::string patterns;
    while (patterns.size() < (kMegabytes << 20)) {
        for (int i = 0; i < 63; ++i) patterns += static_cast<char>('a' + random() % 26);
        patterns += '\n';
    }
    for (auto _ : state) {
        test::ResetResidentPeak();
        const double before = test::ResidentMegabytes();
        kwb::CFgrepCompiler compiler;
        compiler.Compile(patterns);
        state.counters["added_MB"] = test::PeakResidentMegabytes() - before;
    }
    state.counters["patterns_MB"] = kMegabytes;
}
BENCHMARK(FixedStringMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Target: at most twice the text's size at the peak, and a cost linear in it. The shapes are the worst for what the
// reader keeps: a section whose name alternates, a section for each short name, and a key for each short name.
void IniText(benchmark::State& state, std::string (*line)(size_t at)) {
    constexpr size_t kTextSize = 8 << 20;
    std::string text;
    for (size_t at = 0; text.size() < kTextSize; ++at) text += line(at);
    double peak = 0;
    for (auto _ : state) {
        test::ResetResidentPeak();
        const double before = test::ResidentMegabytes();
        kwb::CIniFile ini;
        ini.LoadFromString(text);
        for (const kwb::CIniFile::CSection section : ini.Sections()) benchmark::DoNotOptimize(section.GetValue("Name"));
        peak = std::max(peak, test::PeakResidentMegabytes() - before);
    }
    state.counters["peak_MB_per_MB"] = peak / (static_cast<double>(text.size()) / (1 << 20));
    bench::ReportAgainstYardstick(state, text.size());
}
BENCHMARK_CAPTURE(IniText, two_names, [](size_t at) -> std::string {
    return at % 2 ? "[a]\n" : "[b]\n";
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IniText, names, [](size_t at) {
    return "[" + std::to_string(at) + "]\nName=n\n";
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IniText, keys, [](size_t at) {
    return at == 0 ? "[s]\n" : "k" + std::to_string(at) + "=v\n";
})->Unit(benchmark::kMillisecond);

void ParseUrl(benchmark::State& state, std::string_view url) {
    for (auto _ : state) benchmark::DoNotOptimize(kwb::CNewUrlParser(url).GetPathTokenCount());
}
BENCHMARK_CAPTURE(ParseUrl, path, "http://www.Example.com/news/2024/world/story.html");
BENCHMARK_CAPTURE(ParseUrl, query, "https://shop.example.co.uk/cart/add?item=4711&ref=mail%2Dspring&colour=Red#top");

// A trace record while nobody reads the traces: one look for news of a reader, and nothing formatted. "x_md5" is for
// the 64 bytes of a typical record.
void TraceWithoutReader(benchmark::State& state) {
    int part = 0;
    for (auto _ : state) kwb::KwbTrace("CMyMimeParser::OnHeaders - part %d names no file, read as text", ++part);
    bench::ReportAgainstYardstick(state, 64);
}
BENCHMARK(TraceWithoutReader);

// The same, with the socket that a killed reader left where a reader binds: it is tried once, not at every record.
void TraceWithKilledReader(benchmark::State& state) {
    const std::string path = kwb::GetTempPathString() + kwb::kTraceChannelName;
    kwb::CHandle killed(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{.sun_family = AF_UNIX};
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    // A name that is there already, of a reader alive or killed, is left as it is, and the label says so.
    const bool made = bind(killed.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!made) state.SetLabel("a socket of that name was there already");
    killed.Close();
    int part = 0;
    for (auto _ : state) kwb::KwbTrace("CMyMimeParser::OnHeaders - part %d names no file, read as text", ++part);
    if (made) unlink(path.c_str());
    bench::ReportAgainstYardstick(state, 64);
}
BENCHMARK(TraceWithKilledReader);

}  // namespace
