#include <malloc.h>

#include <deque>
#include <fstream>
#include <string>

#include "bench/support/corpus.hpp"
#include "bench/support/yardstick.hpp"
#include "standins/center/center.hpp"
#include "standins/downloads/zip_builder.hpp"
#include "tests/e2e/support/mail.hpp"
#include "tests/support/mail_builder.hpp"

// Whole messages, through the C interface. The Center is asked for its settings only.
namespace {

using test::FilePart;
using test::MailAbout;
using test::TextPart;

ZSDKMain* LocalEngine() {
    static const standin::Center center({.logRequests = false});
    static const test::Engine engine(
        ZSDKMain_Create((center.Config() + ";RPDEnabled=0;QVIPRepRBLEnabled=0;BackgroundConnection=0").c_str()));
    return engine;
}

void Classify(benchmark::State& state, ZSDKStream* stream) {
    const test::Message message(ZSDKMain_CreateMessage(LocalEngine()));
    ZSDKMessage_SetStream(message, stream);
    if (!test::Class(ZSDKMain_ClassifyMessage(LocalEngine(), message, 0))) state.SkipWithError("no verdict");
}

// Targets: at most 8 times the yardstick; on 8 threads, at least 80% of the yardstick's own gain.
void ClassifyLocally(benchmark::State& state) {
    const std::deque<test::MemoryStream> streams(bench::Corpus().begin(), bench::Corpus().end());
    static const int32_t loggedIn = ZSDKMain_Authenticate(LocalEngine());
    benchmark::DoNotOptimize(loggedIn);
    for (auto _ : state) {
        for (const test::MemoryStream& stream : streams) Classify(state, stream);
    }
    state.SetBytesProcessed(state.iterations() * bench::CorpusBytes());
    if (state.threads() == 1) bench::ReportAgainstYardstick(state, bench::CorpusBytes());
}
BENCHMARK(ClassifyLocally)->Unit(benchmark::kMillisecond);
BENCHMARK(ClassifyLocally)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(8)->UseRealTime();

void Yardstick(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& message : bench::Corpus()) bench::RunYardstick(message);
    }
    state.SetBytesProcessed(state.iterations() * bench::CorpusBytes());
}
BENCHMARK(Yardstick)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(8)->UseRealTime();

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
    ZSDKMain_Authenticate(LocalEngine());
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << 5;  // resets the peak
    const double before = StatusMegabytes("VmRSS:");
    for (auto _ : state) Classify(state, stream);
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
