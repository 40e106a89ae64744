#include <malloc.h>

#include <deque>
#include <fstream>
#include <string>

#include "bench/support/corpus.hpp"
#include "bench/support/sample_rules.hpp"
#include "bench/support/yardstick.hpp"
#include "standins/center/rule_sets.hpp"
#include "standins/downloads/zip_builder.hpp"
#include "tests/e2e/support/mail.hpp"
#include "tests/support/mail_builder.hpp"
#include "tests/support/temp_folder.hpp"

// Whole messages, through the C interface. The Center is asked for its settings only.
namespace {

using test::FilePart;
using test::MailAbout;
using test::TextPart;

// An engine that has logged in, with a Center and a folder of its own.
class Gateway {
public:
    enum class Rules { None, Many };

    explicit Gateway(Rules rules) {
        std::string config = center_.Config() + ";TempDir=" + folder_.Path() +
                             ";RPDEnabled=0;QVIPRepRBLEnabled=0;BackgroundConnection=0";
        if (rules == Rules::Many) {
            ProvideRules();
            config += ";LocalViewEnabled=1;LocalViewCustomRulesEnabled=1";
        }
        engine_ = test::Engine(ZSDKMain_Create(config.c_str()));
        ZSDKMain_SynchronizePatterns(engine_);
    }

    void Classify(benchmark::State& state, ZSDKStream* stream) const {
        const test::Message message(ZSDKMain_CreateMessage(engine_));
        ZSDKMessage_SetStream(message, stream);
        if (!test::Class(ZSDKMain_ClassifyMessage(engine_, message, 0))) state.SkipWithError("no verdict");
    }

private:
    void ProvideRules() {
        std::vector<standin::ScannerRule> scanner;
        for (const std::string& literal : bench::PickLiterals(1000)) {
            scanner.push_back({literal, 'S' + std::to_string(scanner.size()) + ",1,0,0,1"});
        }
        using enum standin::RuleSets::Family;
        auto& sets = center_.Service<standin::RuleSets>();
        sets.Publish(Scanner, "raw", standin::ScannerSet("1", 2, scanner));
        sets.Publish(Fixed, "raw", standin::RecordSet("1", 2, bench::FixedRecords()));
        sets.Publish(Compound, "all", standin::RecordSet("1", 1, bench::CompoundRecords()));

        std::string lines;
        for (const std::string& line : bench::ExpressionLines()) lines += line + '\n';
        folder_.Write("customRules/CustomRules.txt", lines);
    }

    const test::TempFolder folder_;
    const standin::Center center_{{.logRequests = false}};
    test::Engine engine_;
};

template <Gateway::Rules kRules>
const Gateway& GatewayWith() {
    static const Gateway gateway(kRules);
    return gateway;
}

void ClassifyCorpus(benchmark::State& state, const Gateway& gateway) {
    const std::deque<test::MemoryStream> streams(bench::Corpus().begin(), bench::Corpus().end());
    for (auto _ : state) {
        for (const test::MemoryStream& stream : streams) gateway.Classify(state, stream);
    }
    state.SetBytesProcessed(state.iterations() * bench::CorpusBytes());
    if (state.threads() == 1) bench::ReportAgainstYardstick(state, bench::CorpusBytes());
}

void OnOneAndEightThreads(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->Threads(1)->Threads(8)->UseRealTime();
}

// Targets: at most 8 and 50 times the yardstick; on 8 threads, at least 80% of the yardstick's own gain.
void WithoutRules(benchmark::State& state) { ClassifyCorpus(state, GatewayWith<Gateway::Rules::None>()); }
void WithRules(benchmark::State& state) { ClassifyCorpus(state, GatewayWith<Gateway::Rules::Many>()); }
BENCHMARK(WithoutRules)->Apply(OnOneAndEightThreads);
BENCHMARK(WithRules)->Apply(OnOneAndEightThreads);

void Yardstick(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& message : bench::Corpus()) bench::RunYardstick(message);
    }
    state.SetBytesProcessed(state.iterations() * bench::CorpusBytes());
}
BENCHMARK(Yardstick)->Apply(OnOneAndEightThreads);

double StatusMegabytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string word; status >> word && word != name;) {
    }
    double kilobytes = 0;
    status >> kilobytes;
    return kilobytes / 1024;
}

std::string Repeat(std::string_view piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Each makes a message of the size that its name says, times `scale`.
std::string Attachment100MB(size_t scale) {
    return MailAbout("a", {FilePart("a.exe", Repeat("MZ!", scale * 25'000'000))});
}

std::string Text100MB(size_t scale) {
    return MailAbout(
        "a", {TextPart(Repeat("<p>Some words, and http://example.com/link</p>\r\n", scale * 2'100'000), "html")});
}

std::string Line50MB(size_t scale) {
    return MailAbout("a", {TextPart("http://" + Repeat("word/", scale * 10'000'000), "html")});
}

std::string DeepLine50MB(size_t scale) {
    std::string wrappers;
    for (int level = 0; level < 99; ++level) {
        const std::string boundary = std::to_string(level);
        wrappers += "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n";
    }
    return wrappers + TextPart(Repeat("word ", scale * 10'000'000));
}

std::string Header10MB(size_t scale) {
    return Repeat("Received: from [198.51.100.1]\r\n", scale * 330'000) + MailAbout("a");
}

std::string Nested10000(size_t scale) { return Repeat("Content-Type: text/plain; name=m.eml\r\n\r\n", scale * 10'000); }

std::string Links100000(size_t scale) {
    std::string text;
    for (size_t i = 0; i < scale * 100'000; ++i)
        text += "<a href=\"http://example.com/" + std::to_string(i) + "\">\r\n";
    return MailAbout("a", {TextPart(text, "html")});
}

// One multipart is read only up to its hundredth part, so they come as a tree.
std::string TreeOf(const std::string& leaf, size_t scale) {
    std::string tree = leaf;
    for (const char* boundary : {"a", "b", "c", "d", "e"}) tree = test::Multipart(std::vector(10, tree), boundary);
    return MailAbout("a", std::vector(scale, tree));
}

std::string Parts100000(size_t scale) { return TreeOf(TextPart("text"), scale); }

std::string Zips100000(size_t scale) { return TreeOf(FilePart("a.zip", standin::MakeZip({{"a.exe", "MZ"}})), scale); }

std::string Entries65000(size_t scale) {
    const std::string zip = standin::MakeZip(std::vector<standin::ZipEntry>(65'000, {"a.exe", "MZ", false}));
    return MailAbout("a", std::vector(scale, FilePart("a.zip", zip)));
}

std::string ZipBomb(size_t scale) {
    std::string bomb = TextPart(Repeat("word ", 100'000));
    for (int level = 0; level < 5; ++level) {
        bomb = FilePart("a.zip", standin::MakeZip(std::vector<standin::ZipEntry>(20, {"m.eml", bomb})));
    }
    return MailAbout("a", std::vector(scale, bomb));
}

// Targets: under 2 seconds and 256 MB, which the first two undercut with 32 MB; twice the size, twice the time.
void Hostile(benchmark::State& state, std::string (*make)(size_t scale)) {
    const test::MemoryStream stream(make(state.range()));
    const Gateway& gateway = GatewayWith<Gateway::Rules::None>();
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << 5;  // resets the peak
    const double before = StatusMegabytes("VmRSS:");
    for (auto _ : state) gateway.Classify(state, stream);
    state.counters["added_MB"] = StatusMegabytes("VmHWM:") - before;
}

#define HOSTILE(make) \
    BENCHMARK_CAPTURE(Hostile, make, make)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)
HOSTILE(Attachment100MB);
HOSTILE(Text100MB);
HOSTILE(Line50MB);
HOSTILE(DeepLine50MB);
HOSTILE(Header10MB);
HOSTILE(Nested10000);
HOSTILE(Links100000);
HOSTILE(Parts100000);
HOSTILE(Zips100000);
HOSTILE(Entries65000);
HOSTILE(ZipBomb);

}  // namespace
